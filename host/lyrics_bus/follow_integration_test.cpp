// The follower as a program of its own against a private bus, with a stand-in for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/lyrics_bus/lyrics_window_stand_in.h"
#include "host/testing/bus_fixture.h"
#include "host/testing/programs.h"
#include "host/testing/wait_until.h"

namespace mirl::lyrics_bus {
namespace {

using mirl::test_support::run_program;
using test_support::LyricsWindowStandIn;

const bool bus_installed = (mirl::test_support::use_private_session_bus(), true);

const std::string driver_path = MIRL_FOLLOW_DRIVER_PATH;

// A running follower whose output lines are collected as they come, so the test can wait for
// each within a bound.
class FollowerProcess {
 public:
  explicit FollowerProcess(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv{driver_path};
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = mirl::test_support::spawn(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    if (process_) reader_ = std::thread([this] { collect(); });
  }
  FollowerProcess(const FollowerProcess&) = delete;
  FollowerProcess& operator=(const FollowerProcess&) = delete;
  FollowerProcess(FollowerProcess&&) = delete;
  FollowerProcess& operator=(FollowerProcess&&) = delete;
  ~FollowerProcess() {
    if (!process_) return;
    if (!ended_) stop(SIGKILL);
  }

  // The next line it printed, or nothing when none came in time or it ended.
  std::optional<std::string> next_line() {
    const bool came = mirl::test_support::wait_until([this] {
      const std::scoped_lock lock(mutex_);
      return lines_.size() > taken_ || at_end_;
    });
    const std::scoped_lock lock(mutex_);
    if (!came || lines_.size() <= taken_) return std::nullopt;
    return lines_[taken_++];
  }

  // Sends `signal` and answers the exit status, or -1 when a signal ended it; the lines it
  // printed and the test has not taken yet are in `rest`.
  int stop(int signal, std::vector<std::string>* rest = nullptr) {
    g_subprocess_send_signal(process_.get(), signal);
    g_subprocess_wait(process_.get(), nullptr, nullptr);
    reader_.join();
    ended_ = true;
    if (rest != nullptr)
      rest->assign(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    return g_subprocess_get_if_exited(process_.get()) ? g_subprocess_get_exit_status(process_.get())
                                                      : -1;
  }

 private:
  void collect() {
    GInputStream* out = g_subprocess_get_stdout_pipe(process_.get());
    std::string line;
    char byte = 0;
    while (g_input_stream_read(out, &byte, 1, nullptr, nullptr) == 1) {
      if (byte != '\n') {
        line.push_back(byte);
        continue;
      }
      const std::scoped_lock lock(mutex_);
      lines_.push_back(std::move(line));
      line.clear();
    }
    const std::scoped_lock lock(mutex_);
    at_end_ = true;
  }

  GObjectPtr<GSubprocess> process_;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::size_t taken_ = 0;
  bool at_end_ = false;
  bool ended_ = false;
};

LyricsState sung(std::string line, bool playing = true) {
  return {.current_line = std::move(line),
          .next_line = "",
          .translation = "",
          .title = "Song",
          .artist = "Artist",
          .source = "LRCLIB · LINE SYNC",
          .playing = playing,
          .position = 10};
}

// The changes a window goes through while followed, and what the follower prints for each.
// nullopt: nothing, since the printed line does not change.
struct Step {
  const char* name;
  LyricsState state;
  std::optional<std::string> text;
  std::optional<std::string> json;
};

std::vector<Step> a_song_played() {
  LyricsState moved = sung("Second");
  moved.position = 12.5;
  LyricsState paused = moved;
  paused.playing = false;
  LyricsState no_artist = sung("Elsewhere \"quoted\"\nand broken");
  no_artist.title = "Other";
  no_artist.artist = "";
  LyricsState nothing_followed;
  return {
      {"a new line", sung("Second"), "Second",
       R"({"text":"Second","tooltip":"Song · Artist","class":"playing"})"},
      {"the position alone", moved, std::nullopt, std::nullopt},
      {"a pause", paused, std::nullopt,
       R"({"text":"Second","tooltip":"Song · Artist","class":"paused"})"},
      {"another track", no_artist, "Elsewhere \"quoted\" and broken",
       R"({"text":"Elsewhere \"quoted\" and broken","tooltip":"Other","class":"playing"})"},
      {"the same again", no_artist, std::nullopt, std::nullopt},
      {"no track", nothing_followed, "", R"({"text":"","tooltip":"","class":"idle"})"},
      {"back", sung("Zähne 🎵"), "Zähne 🎵",
       R"({"text":"Zähne 🎵","tooltip":"Song · Artist","class":"playing"})"},
  };
}

TEST(FollowTest, PrintsTheLinesInOrderAndEndsWithZeroOnSigterm) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "plain");
    LyricsWindowStandIn window;
    ASSERT_TRUE(window.ready());
    window.update(sung("First"));
    FollowerProcess follower(json ? std::vector<std::string>{"--json"}
                                  : std::vector<std::string>{});
    EXPECT_EQ(follower.next_line(),
              json ? R"({"text":"First","tooltip":"Song · Artist","class":"playing"})" : "First");
    for (const auto& step : a_song_played()) {
      window.update(step.state);
      const auto& expected = json ? step.json : step.text;
      // A change that prints nothing shows as the next step's line coming first.
      if (expected) {
        EXPECT_EQ(follower.next_line(), *expected) << step.name;
      }
    }
    std::vector<std::string> rest;
    EXPECT_EQ(follower.stop(SIGTERM, &rest), 0);
    EXPECT_TRUE(rest.empty()) << rest.front();
  }
}

TEST(FollowTest, JsonLinesParseAsWaybarObjects) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  window.update(sung("a \\ b \"c\"\td"));
  FollowerProcess follower({"--json"});
  const auto line = follower.next_line();
  ASSERT_TRUE(line);
  const auto parsed = nlohmann::json::parse(*line, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << *line;
  EXPECT_EQ(parsed,
            (nlohmann::json{
                {"text", "a \\ b \"c\" d"}, {"tooltip", "Song · Artist"}, {"class", "playing"}}));
  EXPECT_EQ(follower.stop(SIGTERM), 0);
}

TEST(FollowTest, WaitsForAWindowAndFollowsEachOneThatComes) {
  struct Case {
    std::vector<std::string> options;
    std::string none;
    std::string first;
  };
  for (const auto& [options, none, first] : {
           Case{{}, "", "First"},
           Case{{"--json"},
                R"({"text":"","tooltip":"","class":"idle"})",
                R"({"text":"First","tooltip":"Song · Artist","class":"playing"})"},
       }) {
    FollowerProcess follower(options);
    EXPECT_EQ(follower.next_line(), none);
    for (int window_count = 0; window_count < 2; ++window_count) {
      SCOPED_TRACE(window_count);
      {
        LyricsWindowStandIn window;
        ASSERT_TRUE(window.ready());
        window.update(sung("First"));
        EXPECT_EQ(follower.next_line(), first);
      }
      EXPECT_EQ(follower.next_line(), none);
    }
    std::vector<std::string> rest;
    EXPECT_EQ(follower.stop(SIGTERM, &rest), 0);
    EXPECT_TRUE(rest.empty()) << rest.front();
  }
}

// The application owns its name before its window exports the object.
TEST(FollowTest, FollowsAWindowThatExportsAfterOwningTheName) {
  LyricsWindowStandIn window(LyricsWindowStandIn::Export::later);
  ASSERT_TRUE(window.ready());
  FollowerProcess follower;
  EXPECT_EQ(follower.next_line(), "");
  window.export_lyrics();
  window.update(sung("First"));
  EXPECT_EQ(follower.next_line(), "First");
  window.update(sung("Second"));
  EXPECT_EQ(follower.next_line(), "Second");
  EXPECT_EQ(follower.stop(SIGTERM), 0);
}

// The name can outlive the object, when the window closes before the application ends.
TEST(FollowTest, AWithdrawnObjectEmptiesTheLineWhileTheNameStays) {
  LyricsWindowStandIn window;
  ASSERT_TRUE(window.ready());
  window.update(sung("First"));
  FollowerProcess follower({"--json"});
  EXPECT_EQ(follower.next_line(),
            R"({"text":"First","tooltip":"Song · Artist","class":"playing"})");
  window.withdraw_lyrics();
  EXPECT_EQ(follower.next_line(), R"({"text":"","tooltip":"","class":"idle"})");
  window.export_lyrics();
  window.update(sung("Again"));
  EXPECT_EQ(follower.next_line(),
            R"({"text":"Again","tooltip":"Song · Artist","class":"playing"})");
  EXPECT_EQ(follower.stop(SIGTERM), 0);
}

TEST(FollowTest, EndsWithZeroOnSigintOrSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    LyricsWindowStandIn window;
    ASSERT_TRUE(window.ready());
    window.update(sung("First"));
    FollowerProcess follower;
    EXPECT_EQ(follower.next_line(), "First");
    EXPECT_EQ(follower.stop(signal), 0);
  }
}

TEST(FollowTest, EndsWhenItsReaderGoesAway) {
  // `timeout` only bounds a follower that would otherwise run on; it must end by itself with 0.
  const auto result = run_program(
      {"bash", "-c", R"(timeout 30 "$0" | head -n 1; exit "${PIPESTATUS[0]}")", driver_path});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "\n");
}

TEST(FollowTest, WithoutABusSaysSoAndEndsWithOne) {
  const auto result =
      run_program({driver_path}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mirl/bus"}});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Following the lyrics failed: ")) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// Like the probe, the follower starts as quickly as a plain D-Bus client: a program that links
// it names none of the libraries that only the window and its downloads use.
TEST(FollowTest, NeedsNeitherTheWindowNorTheDownloadLibraries) {
  const auto result =
      run_program({"readelf", "--dynamic", "--wide", driver_path}, {{"LC_ALL", "C"}});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> needed;
  std::size_t start = 0;
  for (auto end = result.out.find('\n'); end != std::string::npos;
       start = end + 1, end = result.out.find('\n', start)) {
    const auto line = result.out.substr(start, end - start);
    const auto open = line.find('[');
    const auto close = line.find(']', open);
    if (line.find("(NEEDED)") == std::string::npos || close == std::string::npos) continue;
    needed.push_back(line.substr(open + 1, close - open - 1));
  }
  // The bus library shows that the list was read at all.
  ASSERT_TRUE(std::any_of(needed.begin(), needed.end(), [](const std::string& library) {
    return library.starts_with("libgio");
  })) << result.out;
  for (const auto& library : needed) {
    for (const std::string_view unwanted :
         {"libcurl", "libssl", "libcrypto", "libbrotli", "libnghttp", "libwebkit2gtk",
          "libjavascriptcoregtk", "libsoup", "libgtk", "libgdk"}) {
      EXPECT_FALSE(library.starts_with(unwanted)) << library;
    }
  }
}

}  // namespace
}  // namespace mirl::lyrics_bus
