#include "host/media/media_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/testing/fake_session_source.h"

namespace mirl::media {
namespace {

constexpr std::int64_t now_unix = 1'700'000'000;

std::int64_t seconds(double value) {
  return std::llround(value * ticks_per_second);
}

// A stamp `ago` seconds before the fixed clock, in ticks since 1601.
std::int64_t stamped_ago(std::int64_t ago) {
  return (now_unix + seconds_from_1601_to_1970 - ago) * ticks_per_second;
}

Clock fixed_clock(std::int64_t unix_seconds = now_unix) {
  return [unix_seconds] { return UnixTime{unix_seconds, 0}; };
}

using fake::FakeSession;
using fake::Faults;
using fake::manager_of;
using FakeSessionState = fake::SessionState;

struct ArithmeticCase {
  const char* name;
  TimelineProperties timeline;
  PlaybackStatus status;
  std::optional<double> rate;
  std::int64_t clock_unix;
  double position;
  double duration;
  double reported_rate;
};

class SnapshotArithmeticTest : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(SnapshotArithmeticTest, CarriesThePositionForwardOnlyWhilePlaying) {
  const auto& param = GetParam();
  FakeSessionState state;
  state.timeline = param.timeline;
  state.status = param.status;
  state.rate = param.rate;
  FakeSession session(state, nullptr);

  const auto record = read_session(session, fixed_clock(param.clock_unix));

  ASSERT_TRUE(record.has_value());
  EXPECT_DOUBLE_EQ(record->position, param.position);
  EXPECT_DOUBLE_EQ(record->duration, param.duration);
  EXPECT_DOUBLE_EQ(record->rate, param.reported_rate);
  EXPECT_EQ(record->playing, param.status == PlaybackStatus::playing);
  EXPECT_FALSE(std::signbit(record->position));
}

constexpr auto playing = PlaybackStatus::playing;
constexpr auto paused = PlaybackStatus::paused;
constexpr auto stopped = PlaybackStatus::stopped;
constexpr auto tick_min = std::numeric_limits<std::int64_t>::min();
constexpr auto tick_max = std::numeric_limits<std::int64_t>::max();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotArithmeticTest,
    testing::Values(ArithmeticCase{"PlayingThreeSecondsAgo",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   1.0,
                                   now_unix,
                                   13,
                                   180,
                                   1},
                    ArithmeticCase{"PausedIsNotCarriedForward",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   paused,
                                   1.0,
                                   now_unix,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{"StoppedIsNotCarriedForward",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   stopped,
                                   1.0,
                                   now_unix,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{"RateTwoDoublesTheElapsedTime",
                                   {0, seconds(180), seconds(10), stamped_ago(1)},
                                   playing,
                                   2.0,
                                   now_unix,
                                   12,
                                   180,
                                   2},
                    ArithmeticCase{"NeverStampedIsNotCarriedForward",
                                   {0, seconds(180), seconds(10), 0},
                                   playing,
                                   1.0,
                                   now_unix,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{
                        "StampedExactlyAt1970IsNotCarriedForward",
                        {0, seconds(180), seconds(10), seconds_from_1601_to_1970* ticks_per_second},
                        playing,
                        1.0,
                        now_unix,
                        10,
                        180,
                        1},
                    ArithmeticCase{"PassingTheEndStopsAtTheDuration",
                                   {0, seconds(180), seconds(178), stamped_ago(5)},
                                   playing,
                                   1.0,
                                   now_unix,
                                   180,
                                   180,
                                   1},
                    ArithmeticCase{"NoEndTimeMeansNoDurationAndNoCap",
                                   {0, 0, seconds(500), stamped_ago(3)},
                                   playing,
                                   1.0,
                                   now_unix,
                                   503,
                                   0,
                                   1},
                    ArithmeticCase{"EndBeforeStartIsNoDuration",
                                   {seconds(50), seconds(20), seconds(60), stamped_ago(0)},
                                   paused,
                                   1.0,
                                   now_unix,
                                   10,
                                   0,
                                   1},
                    ArithmeticCase{"TimesCountFromTheStartTime",
                                   {seconds(50), seconds(230), seconds(60), stamped_ago(2)},
                                   playing,
                                   1.0,
                                   now_unix,
                                   12,
                                   180,
                                   1},
                    ArithmeticCase{"NegativeRateCarriesBackwards",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   -1.0,
                                   now_unix,
                                   7,
                                   180,
                                   -1},
                    ArithmeticCase{"NegativeRateStopsAtZero",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   -5.0,
                                   now_unix,
                                   0,
                                   180,
                                   -5},
                    ArithmeticCase{"NegativePositionIsZero",
                                   {0, seconds(180), seconds(-4), stamped_ago(0)},
                                   paused,
                                   1.0,
                                   now_unix,
                                   0,
                                   180,
                                   1},
                    ArithmeticCase{"StampInTheFutureAddsNothing",
                                   {0, seconds(180), seconds(10), stamped_ago(-30)},
                                   playing,
                                   1.0,
                                   now_unix,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{"ClockBefore1970CountsAs1970",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   1.0,
                                   -86400,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{"NoRateMeansOne",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   std::nullopt,
                                   now_unix,
                                   13,
                                   180,
                                   1},
                    ArithmeticCase{"NanRateMeansOne",
                                   {0, seconds(180), seconds(10), stamped_ago(3)},
                                   playing,
                                   nan,
                                   now_unix,
                                   13,
                                   180,
                                   1},
                    ArithmeticCase{"InfiniteRateMeansOne",
                                   {0, seconds(180), seconds(10), stamped_ago(0)},
                                   playing,
                                   infinity,
                                   now_unix,
                                   10,
                                   180,
                                   1},
                    ArithmeticCase{"ExtremeTicksDoNotWrap",
                                   {tick_min, tick_max, tick_min, 0},
                                   paused,
                                   1.0,
                                   now_unix,
                                   0,
                                   2.0 * 922337203685.4775807,
                                   1}),
    [](const testing::TestParamInfo<ArithmeticCase>& info) { return info.param.name; });

TEST(SnapshotTest, AnswersTheRecordsInTheManagersOrderKeepingDuplicates) {
  FakeSessionState first;
  first.id = "spotify";
  first.properties = {"One", "A", "X"};
  FakeSessionState second = first;
  second.properties.title = "Two";
  FakeSessionState third;
  third.id = "vlc";

  const auto snapshot = snapshot_sessions(manager_of({first, second, third}), fixed_clock());

  ASSERT_TRUE(snapshot.ok());
  ASSERT_EQ(snapshot.value().size(), 3U);
  EXPECT_EQ(snapshot.value()[0].id, "spotify");
  EXPECT_EQ(snapshot.value()[0].title, "One");
  EXPECT_EQ(snapshot.value()[0].artist, "A");
  EXPECT_EQ(snapshot.value()[0].album, "X");
  EXPECT_EQ(snapshot.value()[1].id, "spotify");
  EXPECT_EQ(snapshot.value()[1].title, "Two");
  EXPECT_EQ(snapshot.value()[2].id, "vlc");
}

TEST(SnapshotTest, LeavesOutEverySessionThatFailsToReadAndKeepsTheOthers) {
  std::vector<FakeSessionState> states;
  for (const auto& [name, faults] : {std::pair{"properties", Faults{true, false, false, false}},
                                     std::pair{"timeline", Faults{false, true, false, false}},
                                     std::pair{"status", Faults{false, false, true, false}},
                                     std::pair{"id", Faults{false, false, false, true}}}) {
    FakeSessionState broken;
    broken.id = name;
    broken.faults = faults;
    FakeSessionState readable;
    readable.id = std::string("after-") + name;
    readable.rate = std::nullopt;  // a missing rate never drops a session
    states.push_back(broken);
    states.push_back(readable);
  }

  const auto snapshot = snapshot_sessions(manager_of(states), fixed_clock());

  ASSERT_TRUE(snapshot.ok());
  std::vector<std::string> ids;
  for (const auto& session : snapshot.value()) ids.push_back(session.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"after-properties", "after-timeline", "after-status",
                                           "after-id"}));
}

TEST(SnapshotTest, NoSessionIsAnEmptySnapshot) {
  const auto snapshot = snapshot_sessions(manager_of({}), fixed_clock());
  ASSERT_TRUE(snapshot.ok());
  EXPECT_TRUE(snapshot.value().empty());
}

TEST(SnapshotTest, FailsWithTheTextOfAManagerThatCannotBeObtained) {
  const auto snapshot = snapshot_sessions(
      fake::unavailable_manager("Could not connect: No such file or directory (0x00000001)"),
      fixed_clock());
  ASSERT_FALSE(snapshot.ok());
  EXPECT_EQ(snapshot.error(), "Could not connect: No such file or directory (0x00000001)");
}

TEST(SnapshotTest, FailsWithTheTextOfAListThatCannotBeRead) {
  const auto snapshot = snapshot_sessions(
      manager_of({FakeSessionState{}}, "Timeout was reached (0x00000018)"), fixed_clock());
  ASSERT_FALSE(snapshot.ok());
  EXPECT_EQ(snapshot.error(), "Timeout was reached (0x00000018)");
}

TEST(SystemClockTest, SplitsTheWallClockIntoSecondsAndAFraction) {
  const auto now = system_clock_now();
  EXPECT_GT(now.seconds, now_unix);
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1'000'000'000);
}

}  // namespace
}  // namespace mirl::media
