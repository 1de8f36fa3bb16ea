#include "host/media/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/media/error_text.h"
#include "host/testing/fake_session_source.h"

namespace mirl::media {
namespace {

using fake::SessionState;

// No end: these cases are about what the player answers, not about time.
const Deadline open_ended = Deadline::none();

SessionState session(const std::string& id, std::optional<bool> answer = true,
                     std::optional<std::string> picture = std::nullopt) {
  SessionState state;
  state.id = id;
  state.properties = {"Song", "Artist", "Album"};
  state.transport_answer = answer;
  state.picture = std::move(picture);
  return state;
}

SessionState unreadable_id() {
  SessionState state;
  state.faults.id = true;
  return state;
}

// What a call should answer: a value, or the text of its failure.
struct Expected {
  std::optional<bool> value;
  std::string error;
};

// The answer a case expects: a value, or the error text when `value` is empty.
void expect_outcome(const Result<bool>& result, const Expected& expected) {
  if (expected.value) {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), *expected.value);
  } else {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), expected.error);
  }
}

struct ControlCase {
  const char* name;
  std::vector<SessionState> sessions;
  std::optional<std::string> list_failure;
  const char* id;
  const char* action;
  Expected expected;
  std::vector<std::string> calls;
};

class MediaControlTest : public testing::TestWithParam<ControlCase> {};

TEST_P(MediaControlTest, FindsThePlayerThenChecksTheAction) {
  const auto& param = GetParam();
  auto calls = std::make_shared<std::vector<std::string>>();

  const auto result = media_control(fake::manager_of(param.sessions, param.list_failure, calls),
                                    param.id, param.action, open_ended);

  expect_outcome(result, param.expected);
  EXPECT_EQ(*calls, param.calls);
}

const char* const gone = "This player is no longer available.";
const char* const unsupported = "Unsupported media action";

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaControlTest,
    testing::Values(
        ControlCase{
            "Toggle", {session("a"), session("b")}, {}, "b", "toggle", {true, ""}, {"b:toggle"}},
        ControlCase{"Previous", {session("a")}, {}, "a", "previous", {true, ""}, {"a:previous"}},
        ControlCase{"Next", {session("a")}, {}, "a", "next", {true, ""}, {"a:next"}},
        ControlCase{"Declined", {session("a", false)}, {}, "a", "next", {false, ""}, {"a:next"}},
        ControlCase{"CallFails",
                    {session("a", std::nullopt)},
                    {},
                    "a",
                    "toggle",
                    {std::nullopt, "The player hung up (0x80070006)"},
                    {"a:toggle"}},
        ControlCase{"ActionInOtherCase",
                    {session("a")},
                    {},
                    "a",
                    "Toggle",
                    {std::nullopt, unsupported},
                    {}},
        ControlCase{
            "UnknownAction", {session("a")}, {}, "a", "stop", {std::nullopt, unsupported}, {}},
        ControlCase{"UnknownId", {session("a")}, {}, "b", "toggle", {std::nullopt, gone}, {}},
        ControlCase{
            "UnknownIdAndAction", {session("a")}, {}, "b", "Toggle", {std::nullopt, gone}, {}},
        ControlCase{"IdInOtherCase", {session("vlc")}, {}, "VLC", "next", {std::nullopt, gone}, {}},
        ControlCase{"NoSessions", {}, {}, "a", "next", {std::nullopt, gone}, {}},
        ControlCase{"FirstOfTwoWithTheSameId",
                    {session("app", true), session("app", false)},
                    {},
                    "app",
                    "next",
                    {true, ""},
                    {"app:next"}},
        ControlCase{"UnreadableIdBeforeTheMatch",
                    {session("a"), unreadable_id(), session("b")},
                    {},
                    "b",
                    "next",
                    {std::nullopt, "id unreadable (0x80004005)"},
                    {}},
        ControlCase{"UnreadableIdAfterTheMatch",
                    {session("a"), unreadable_id()},
                    {},
                    "a",
                    "next",
                    {true, ""},
                    {"a:next"}},
        ControlCase{"ListFails",
                    {session("a")},
                    "Timeout was reached (0x00000018)",
                    "a",
                    "next",
                    {std::nullopt, "Timeout was reached (0x00000018)"},
                    {}}),
    [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST(MediaControlTest, AManagerThatCannotBeObtainedGivesItsText) {
  const auto result =
      media_control(fake::unavailable_manager("No bus (0x00000001)"), "a", "next", open_ended);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No bus (0x00000001)");
}

struct SeekCase {
  const char* name;
  std::vector<SessionState> sessions;
  std::optional<std::string> list_failure;
  const char* id;
  double position;
  Expected expected;
  std::vector<std::string> calls;
};

class MediaSeekTest : public testing::TestWithParam<SeekCase> {};

TEST_P(MediaSeekTest, AsksTheFirstMatchingPlayerInTicks) {
  const auto& param = GetParam();
  auto calls = std::make_shared<std::vector<std::string>>();

  const auto result = media_seek(fake::manager_of(param.sessions, param.list_failure, calls),
                                 param.id, param.position, open_ended);

  expect_outcome(result, param.expected);
  EXPECT_EQ(*calls, param.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaSeekTest,
    testing::Values(
        SeekCase{"Accepted",
                 {session("a"), session("b")},
                 {},
                 "b",
                 42.5,
                 {true, ""},
                 {"b:seek 425000000"}},
        SeekCase{"Start", {session("a")}, {}, "a", 0, {true, ""}, {"a:seek 0"}},
        // 30.1 s is 301000000.00000006 ticks in floating point.
        SeekCase{"NearestTick", {session("a")}, {}, "a", 30.1, {true, ""}, {"a:seek 301000000"}},
        SeekCase{"BeyondTicksSaturates",
                 {session("a")},
                 {},
                 "a",
                 1e300,
                 {true, ""},
                 {"a:seek 9223372036854775807"}},
        SeekCase{"Declined", {session("a", false)}, {}, "a", 5, {false, ""}, {"a:seek 50000000"}},
        SeekCase{"CallFails",
                 {session("a", std::nullopt)},
                 {},
                 "a",
                 5,
                 {std::nullopt, "The player hung up (0x80070006)"},
                 {"a:seek 50000000"}},
        SeekCase{"UnknownIdDeclines", {session("a")}, {}, "b", 5, {false, ""}, {}},
        SeekCase{"IdInOtherCaseDeclines", {session("vlc")}, {}, "VLC", 5, {false, ""}, {}},
        SeekCase{"NoSessionsDeclines", {}, {}, "a", 5, {false, ""}, {}},
        SeekCase{"FirstOfTwoWithTheSameId",
                 {session("app", true), session("app", false)},
                 {},
                 "app",
                 1,
                 {true, ""},
                 {"app:seek 10000000"}},
        SeekCase{"UnreadableIdBeforeTheMatch",
                 {session("a"), unreadable_id(), session("b")},
                 {},
                 "b",
                 5,
                 {std::nullopt, "id unreadable (0x80004005)"},
                 {}},
        SeekCase{"ListFails",
                 {session("a")},
                 "Timeout was reached (0x00000018)",
                 "a",
                 5,
                 {std::nullopt, "Timeout was reached (0x00000018)"},
                 {}}),
    [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST(MediaSeekTest, AManagerThatCannotBeObtainedGivesItsText) {
  const auto result =
      media_seek(fake::unavailable_manager("No bus (0x00000001)"), "a", 5, open_ended);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No bus (0x00000001)");
}

struct ArtworkCase {
  const char* name;
  std::vector<SessionState> sessions;
  const char* id;
  MediaProperties asked;
  std::optional<std::string> expected;
};

class MediaArtworkTest : public testing::TestWithParam<ArtworkCase> {};

TEST_P(MediaArtworkTest, ShowsThePictureOnlyForTheTrackStillPlaying) {
  const auto& param = GetParam();
  const auto result = media_artwork(fake::manager_of(param.sessions), param.id, param.asked.title,
                                    param.asked.artist, param.asked.album, open_ended);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), param.expected);
}

const std::string picture = "data:image/png;base64,iVBORw0KGgo=";
const MediaProperties playing_track{"Song", "Artist", "Album"};

SessionState unreadable_properties() {
  auto state = session("a", true, picture);
  state.faults.properties = true;
  return state;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaArtworkTest,
    testing::Values(
        ArtworkCase{"SameTrack", {session("a", true, picture)}, "a", playing_track, picture},
        ArtworkCase{"TitleOneCharacterOff",
                    {session("a", true, picture)},
                    "a",
                    {"Songs", "Artist", "Album"},
                    std::nullopt},
        ArtworkCase{"ArtistOff",
                    {session("a", true, picture)},
                    "a",
                    {"Song", "artist", "Album"},
                    std::nullopt},
        ArtworkCase{
            "AlbumOff", {session("a", true, picture)}, "a", {"Song", "Artist", ""}, std::nullopt},
        ArtworkCase{"NoPicture", {session("a")}, "a", playing_track, std::nullopt},
        ArtworkCase{"UnknownId", {session("a", true, picture)}, "b", playing_track, std::nullopt},
        ArtworkCase{
            "PropertiesUnreadable", {unreadable_properties()}, "a", playing_track, std::nullopt},
        ArtworkCase{"FirstOfTwoWithTheSameId",
                    {session("app", true, picture), session("app", true, "data:image/gif;base64,")},
                    "app",
                    playing_track,
                    picture}),
    [](const testing::TestParamInfo<ArtworkCase>& info) { return info.param.name; });

TEST(MediaArtworkTest, FailuresToListOrToReadAnIdGiveTheirText) {
  const auto list_failed = media_artwork(
      fake::manager_of({session("a")}, "List failed (0x00000005)"), "a", "", "", "", open_ended);
  ASSERT_FALSE(list_failed.ok());
  EXPECT_EQ(list_failed.error(), "List failed (0x00000005)");

  const auto id_failed =
      media_artwork(fake::manager_of({unreadable_id(), session("a", true, picture)}), "a", "Song",
                    "Artist", "Album", open_ended);
  ASSERT_FALSE(id_failed.ok());
  EXPECT_EQ(id_failed.error(), "id unreadable (0x80004005)");
}

TEST(SessionTrackTest, TellsWhatTheMatchingPlayerSaysOfItsTrack) {
  auto with_url = session("b");
  with_url.url = "file:///music/Song%20One.flac";
  const auto manager = fake::manager_of({session("a"), with_url});
  const auto found = session_track(manager, "b");
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->url, "file:///music/Song%20One.flac");
  EXPECT_EQ(found.value()->artist, "Artist");
  EXPECT_EQ(found.value()->title, "Song");

  const auto without_url = session_track(manager, "a");
  ASSERT_TRUE(without_url.ok());
  ASSERT_TRUE(without_url.value().has_value());
  EXPECT_EQ(without_url.value()->url, std::nullopt);

  const auto gone = session_track(manager, "c");
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone.value().has_value());
}

TEST(SessionTrackTest, FailuresToListOrToReadGiveTheirText) {
  const auto list_failed =
      session_track(fake::manager_of({session("a")}, "List failed (0x00000005)"), "a");
  ASSERT_FALSE(list_failed.ok());
  EXPECT_EQ(list_failed.error(), "List failed (0x00000005)");
  auto unreadable = session("a");
  unreadable.faults.properties = true;
  const auto properties_failed = session_track(fake::manager_of({unreadable}), "a");
  ASSERT_FALSE(properties_failed.ok());
  EXPECT_EQ(properties_failed.error(), "properties");
}

// A clock that moves only when the test moves it.
class FakeClock {
 public:
  [[nodiscard]] SteadyClock function() {
    return [this] { return now_; };
  }
  void advance(std::chrono::milliseconds span) { now_ += span; }

 private:
  SteadyTime now_{};
};

// When a command's time runs out: before its turn came, or while the player was being found.
enum class RunsOut { before_the_call, while_listing };

struct LateCase {
  const char* name;
  RunsOut runs_out;
  std::string command;  // "control", "seek" or "artwork"
  Expected expected;    // for artwork: an error, or no picture when `value` is set
};

class LateCommandTest : public testing::TestWithParam<LateCase> {};

TEST_P(LateCommandTest, IsTheTimeOutAndNeverReachesThePlayer) {
  const auto& param = GetParam();
  FakeClock clock;
  const auto deadline = Deadline::after(control_deadline, clock.function());
  auto calls = std::make_shared<std::vector<std::string>>();
  int managers = 0;
  const auto sessions = fake::manager_of({session("a", true, picture)}, std::nullopt, calls);
  const ManagerRequest request = [&]() {
    ++managers;
    if (param.runs_out == RunsOut::while_listing) clock.advance(control_deadline);
    return sessions();
  };
  if (param.runs_out == RunsOut::before_the_call) clock.advance(control_deadline);

  if (param.command == "artwork") {
    const auto result = media_artwork(request, "a", "Song", "Artist", "Album", deadline);
    if (param.expected.value) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(result.value(), std::nullopt);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), param.expected.error);
    }
  } else {
    expect_outcome(param.command == "seek" ? media_seek(request, "a", 5, deadline)
                                           : media_control(request, "a", "toggle", deadline),
                   param.expected);
  }
  EXPECT_EQ(*calls, std::vector<std::string>{});
  EXPECT_EQ(managers, param.runs_out == RunsOut::before_the_call ? 0 : 1);
}

const Expected timed_out{std::nullopt, std::string(timed_out_text)};

INSTANTIATE_TEST_SUITE_P(
    Cases, LateCommandTest,
    testing::Values(
        LateCase{"ControlWhoseTurnCameTooLate", RunsOut::before_the_call, "control", timed_out},
        LateCase{"SeekWhoseTurnCameTooLate", RunsOut::before_the_call, "seek", timed_out},
        LateCase{"ArtworkWhoseTurnCameTooLate", RunsOut::before_the_call, "artwork", timed_out},
        LateCase{"ControlOutOfTimeOnceFound", RunsOut::while_listing, "control", timed_out},
        LateCase{"SeekOutOfTimeOnceFound", RunsOut::while_listing, "seek", timed_out},
        LateCase{"ArtworkOutOfTimeOnceFoundIsNoPicture",
                 RunsOut::while_listing,
                 "artwork",
                 {false, ""}}),
    [](const testing::TestParamInfo<LateCase>& info) { return info.param.name; });

TEST(LateCommandTest, TimeLeftStillReachesThePlayer) {
  FakeClock clock;
  const auto deadline = Deadline::after(control_deadline, clock.function());
  auto calls = std::make_shared<std::vector<std::string>>();
  clock.advance(control_deadline - std::chrono::milliseconds(1));
  const auto result =
      media_control(fake::manager_of({session("a")}, std::nullopt, calls), "a", "next", deadline);
  expect_outcome(result, {true, ""});
  EXPECT_EQ(*calls, std::vector<std::string>{"a:next"});
}

TEST(FindSessionTest, AnswersNullWhenNoIdMatches) {
  fake::CallLog calls;
  SessionList sessions;
  sessions.push_back(std::make_unique<fake::FakeSession>(session("a"), calls));
  const auto found = find_session(sessions, "a ");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value(), nullptr);
  const auto match = find_session(sessions, "a");
  ASSERT_TRUE(match.ok());
  EXPECT_EQ(match.value(), sessions.front().get());
}

}  // namespace
}  // namespace mirl::media
