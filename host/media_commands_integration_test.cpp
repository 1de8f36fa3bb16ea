// The media commands as the page's calls reach them: decoded by the command bridge, queued on
// their lane and run against demo players on a private bus, each within its one deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/command_bridge.h"
#include "host/media/error_text.h"
#include "host/media/media_bridge.h"
#include "host/media/mpris/art_url.h"
#include "host/media/mpris/mpris_backend.h"
#include "host/media_commands.h"
#include "host/testing/bus_fixture.h"
#include "host/testing/wait_until.h"
#include "host/work_lanes.h"

namespace mirl {
namespace {

using nlohmann::json;
using test_support::DemoPlayerProcess;
using test_support::wait_until;
using strings = std::vector<std::string>;

const bool bus_installed = (test_support::use_private_session_bus(), true);

// Far longer than any command's deadline: a player that, for the test, never answers.
constexpr const char* never_answers_ms = "20000";
// Just under the commands' 5 s: each step alone would be in time, both together are not.
constexpr const char* each_step_ms = "4800";

bridge::CommandHandlers handlers_over(const std::shared_ptr<const media::MediaBridge>& media) {
  return media_command_handlers(media);
}

// The answers of calls run on the lanes, in the order they came back.
class Answers {
 public:
  void add(const std::string& label, const Result<std::string>& answer) {
    const std::lock_guard lock(mutex_);
    order_.push_back(label);
    texts_.push_back(answer.ok() ? answer.value() : answer.error());
  }
  [[nodiscard]] std::size_t count() {
    const std::lock_guard lock(mutex_);
    return order_.size();
  }
  [[nodiscard]] strings order() {
    const std::lock_guard lock(mutex_);
    return order_;
  }
  [[nodiscard]] strings texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  strings order_;
  strings texts_;
};

bridge::CommandJob job_of(const bridge::CommandHandlers& handlers, const char* command,
                          const json& args) {
  auto dispatch = bridge::prepare_command(handlers, command, args);
  auto* job = std::get_if<bridge::CommandJob>(&dispatch);
  EXPECT_NE(job, nullptr) << command;
  return job == nullptr ? bridge::CommandJob{} : std::move(*job);
}

void push(WorkLanes& lanes, Answers& answers, const std::string& label, bridge::CommandJob job) {
  lanes.push(job.lane, job.key,
             [&answers, label, run = std::move(job.run)] { answers.add(label, run()); });
}

const std::string timed_out(media::timed_out_text);

TEST(MediaCommandsTest, AHealthyPlayersToggleIsAnsweredWhileThreeCallsWaitForAHungOne) {
  const DemoPlayerProcess hung({"--name", "hung", "--delay-ms", never_answers_ms});
  ASSERT_TRUE(hung.ready());
  const DemoPlayerProcess healthy({"--name", "healthy", "--title", "Song"});
  ASSERT_TRUE(healthy.ready());
  const auto handlers =
      handlers_over(std::make_shared<const media::MediaBridge>(media::mpris::make_backend()));
  WorkLanes lanes;
  Answers answers;

  // The later two calls' time starts first, so it has surely run out when the first call's own
  // time-out ends it: they must then be answered without asking the player.
  const json toggle_hung = {{"id", "hung"}, {"action", "toggle"}};
  auto second = job_of(handlers, "media_control", toggle_hung);
  auto third = job_of(handlers, "media_seek", {{"id", "hung"}, {"position", 30}});
  auto first = job_of(handlers, "media_control", toggle_hung);
  push(lanes, answers, "hung 1", std::move(first));
  push(lanes, answers, "hung 2", std::move(second));
  push(lanes, answers, "hung 3", std::move(third));
  ASSERT_TRUE(wait_until([&] { return hung.held_calls() == 1; }));
  const auto started = std::chrono::steady_clock::now();
  push(lanes, answers, "healthy",
       job_of(handlers, "media_control", {{"id", "healthy"}, {"action", "toggle"}}));

  ASSERT_TRUE(wait_until([&] { return answers.count() == 4; }));
  const auto healthy_took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  EXPECT_EQ(answers.order(), (strings{"healthy", "hung 1", "hung 2", "hung 3"}))
      << "the healthy player's toggle waited behind the hung player's calls";
  EXPECT_EQ(answers.texts(), (strings{"true", timed_out, timed_out, timed_out}));
  EXPECT_EQ(healthy.calls(), strings{"PlayPause"});
  // Only the first call reached the hung player, and it still holds it.
  EXPECT_EQ(hung.held_calls(), 1U);
  EXPECT_EQ(hung.calls(), strings{});
  RecordProperty("all_answered_after_healthy_queued_ms", static_cast<int>(healthy_took.count()));
}

struct SlowStepsCase {
  const char* name;
  const char* command;
  json args;
};

class SlowStepsTest : public testing::TestWithParam<SlowStepsCase> {};

// Each of the two steps (reading the player, then the action) answers after 4.8 s: the command's
// 5 s are gone after the first, so it ends in the time-out instead of the player's answer at 9.6 s.
TEST_P(SlowStepsTest, TheTwoStepsShareTheCommandsFiveSeconds) {
  const DemoPlayerProcess slow({"--title", "Song", "--length", "180", "--delay-ms", each_step_ms});
  ASSERT_TRUE(slow.ready());
  const auto handlers =
      handlers_over(std::make_shared<const media::MediaBridge>(media::mpris::make_backend()));

  const auto started = std::chrono::steady_clock::now();
  const auto answer = job_of(handlers, GetParam().command, GetParam().args).run();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);

  ASSERT_FALSE(answer.ok()) << "the player's late answer was taken: " << answer.value();
  EXPECT_EQ(answer.error(), timed_out);
  RecordProperty("took_ms", static_cast<int>(took.count()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowStepsTest,
    testing::Values(
        SlowStepsCase{"Toggle", "media_control", {{"id", "demo"}, {"action", "toggle"}}},
        SlowStepsCase{"Seek", "media_seek", {{"id", "demo"}, {"position", 42}}}),
    [](const testing::TestParamInfo<SlowStepsCase>& info) { return info.param.name; });

// What the artwork download was allowed, seen by a downloader that never fetches anything. A
// downloader is a plain function, so what it saw can only be kept here.
std::atomic<long long> download_connect_ms{-1};
std::atomic<long long> download_total_ms{-1};

std::optional<media::RawPicture> record_download(
    std::string_view /*https_url*/, const media::mpris::ArtworkFetchSettings& settings) {
  download_connect_ms = settings.connect_timeout.count();
  download_total_ms = settings.total_timeout.count();
  return std::nullopt;
}

// A reading of the player that takes 4 s leaves the download only the rest of the command's 8 s,
// not its own 10 s on top.
TEST(MediaCommandsTest, TheArtworkDownloadGetsWhatTheSlowReadingLeftOfEightSeconds) {
  const DemoPlayerProcess slow({"--title", "Song", "--artist", "Artist", "--album", "Album",
                                "--art-url", "https://covers.invalid/cover.png", "--delay-ms",
                                "4000"});
  ASSERT_TRUE(slow.ready());
  const auto handlers = handlers_over(
      std::make_shared<const media::MediaBridge>(media::mpris::make_backend(record_download)));

  const auto answer =
      job_of(handlers, "media_artwork",
             {{"id", "demo"}, {"title", "Song"}, {"artist", "Artist"}, {"album", "Album"}})
          .run();

  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), "null");
  // 8 s less the 4 s or more the reading took.
  EXPECT_GT(download_total_ms.load(), 0) << "the download was never tried";
  EXPECT_LE(download_total_ms.load(), 4000);
  EXPECT_LE(download_connect_ms.load(), download_total_ms.load());
}

}  // namespace
}  // namespace mirl
