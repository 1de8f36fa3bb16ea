// The real `mirl --probe` against a private bus with demo players and a real player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/bus_fixture.h"
#include "host/testing/programs.h"
#include "host/testing/wait_until.h"

namespace mirl {
namespace {

using test_support::DemoPlayerProcess;
using test_support::ProgramResult;
using test_support::run_program;

const bool bus_installed = (test_support::use_private_session_bus(), true);

const std::string mirl_path = MIRL_BINARY_PATH;

ProgramResult probe(const std::vector<std::string>& args = {"--probe"},
                    const std::map<std::string, std::string>& environment = {}) {
  std::vector<std::string> argv{mirl_path};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, environment);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "output does not end with a line feed";
  return result;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (auto end = line.find(" | "); end != std::string::npos; end = line.find(" | ", start)) {
    parts.push_back(line.substr(start, end - start));
    start = end + 3;
  }
  parts.push_back(line.substr(start));
  return parts;
}

double number(std::string_view text) {
  double value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
  return value;
}

TEST(ProbeTest, WithNoPlayerPrintsOnlyTheCount) {
  const auto result = probe();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Linux media bridge OK; 0 session(s)\n");
  EXPECT_EQ(result.err, "");
}

TEST(ProbeTest, PrintsAPlayingPlayerWithItsPositionCarriedForward) {
  const DemoPlayerProcess player({"--title", "Song", "--artist", "Artist", "--album", "Album",
                                  "--length", "180", "--position", "10"});
  ASSERT_TRUE(player.ready());

  const auto result = probe();

  EXPECT_EQ(result.status, 0);
  const auto output = lines(result.out);
  ASSERT_EQ(output.size(), 2U) << result.out;
  EXPECT_EQ(output[0], "Linux media bridge OK; 1 session(s)");
  const auto parts = fields(output[1]);
  ASSERT_EQ(parts.size(), 5U) << output[1];
  EXPECT_EQ(parts[0], "demo");
  EXPECT_EQ(parts[1], "Song");
  EXPECT_EQ(parts[2], "Artist");
  EXPECT_EQ(parts[3], "playing=true");
  const auto slash = parts[4].find('/');
  ASSERT_NE(slash, std::string::npos);
  const double position = number(std::string_view(parts[4]).substr(0, slash));
  EXPECT_GE(position, 10);
  EXPECT_LE(position, 180);
  EXPECT_EQ(parts[4].substr(slash), "/180s");
}

TEST(ProbeTest, PrintsAPausedPlayerWhereItStands) {
  const DemoPlayerProcess player({"--title", "Song", "--artist", "Artist", "--length", "180",
                                  "--position", "10", "--status", "Paused"});
  ASSERT_TRUE(player.ready());
  EXPECT_EQ(probe().out,
            "Linux media bridge OK; 1 session(s)\n"
            "demo | Song | Artist | playing=false | 10/180s\n");
}

TEST(ProbeTest, PrintsPlayersInTheOrderTheyConnected) {
  const DemoPlayerProcess second({"--name", "second", "--status", "Stopped", "--title", ""});
  ASSERT_TRUE(second.ready());
  const DemoPlayerProcess first({"--name", "first", "--status", "Stopped", "--position", "12.5"});
  ASSERT_TRUE(first.ready());
  EXPECT_EQ(probe().out,
            "Linux media bridge OK; 2 session(s)\n"
            "second |  |  | playing=false | 0/0s\n"
            "first |  |  | playing=false | 12.5/0s\n");
}

TEST(ProbeTest, LeavesOutAHungPlayerAndPrintsTheOthers) {
  const DemoPlayerProcess healthy({"--name", "healthy", "--title", "Fine", "--status", "Paused",
                                   "--length", "180", "--position", "10", "--artist", "Artist"});
  ASSERT_TRUE(healthy.ready());
  // Quicker than D-Bus's own default time-out of 25 s, so only the probe's own time-out leaves
  // it out.
  const DemoPlayerProcess hung({"--name", "hung", "--delay-ms", "20000"});
  ASSERT_TRUE(hung.ready());

  const auto result = probe();

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Linux media bridge OK; 1 session(s)\n"
            "healthy | Fine | Artist | playing=false | 10/180s\n");
}

TEST(ProbeTest, TheArgumentCountsWhereverItStands) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--probe"}, {"first", "--probe"}, {"--probe", "--Probe", "last"}}) {
    const auto result = probe(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Linux media bridge OK; 0 session(s)\n");
  }
  // The program path is one of the arguments too.
  const auto named = run_program({"bash", "-c", R"(exec -a --probe "$0")", mirl_path});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "Linux media bridge OK; 0 session(s)\n");
}

// Neither a display nor a bus is there: the help, the version and a refusal need neither.
const std::map<std::string, std::string> no_display_nor_bus = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}};

TEST(ProbeTest, ArgumentsThatOnlyResembleItAreRefusedAndRunNoProbe) {
  for (const std::string argument : {"--Probe", "--probe=1", "-probe", "--probe ", "probe"}) {
    const auto result =
        run_program({"timeout", "-s", "KILL", "60", mirl_path, argument}, no_display_nor_bus);
    EXPECT_EQ(result.out.find("media bridge"), std::string::npos) << argument << ": " << result.out;
    EXPECT_EQ(result.err.find("Media bridge failed"), std::string::npos) << argument;
    EXPECT_EQ(result.status, 2) << argument;
    EXPECT_EQ(result.err.rfind("mirl: unknown option '" + argument + "'\nMirl: ", 0), 0U)
        << argument << ": " << result.err;
  }
}

TEST(CommandLineTest, HelpVersionAndUnknownOptionsNeedNeitherADisplayNorABus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usage_on_out;
    bool usage_on_err;
    std::string first_line;
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, true, false, "Mirl: A Linux music and lyrics companion"},
      {{"--version"}, 0, false, false, "mirl 0.1.5"},
      {{"--frobnicate"}, 2, false, true, "mirl: unknown option '--frobnicate'"},
      {{"--help", "--frobnicate"}, 2, false, true, "mirl: unknown option '--frobnicate'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"timeout", "-s", "KILL", "60", mirl_path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = run_program(argv, no_display_nor_bus);
    const auto& shown = c.status == 0 ? result.out : result.err;
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.first_line) << c.args[0];
    EXPECT_EQ(result.out.find("  mirl --probe ") != std::string::npos, c.usage_on_out) << c.args[0];
    EXPECT_EQ(result.err.find("  mirl --probe ") != std::string::npos, c.usage_on_err) << c.args[0];
    EXPECT_EQ((c.status == 0 ? result.err : result.out), "") << c.args[0];
  }
}

// The window lives in a module beside the executable; without it, windowed mode must say why it
// cannot start while the probe, which never needs the module, still works.
TEST(ProbeTest, OnlyWindowedModeNeedsTheShellModule) {
  const auto alone =
      std::filesystem::temp_directory_path() / ("mirl-alone-" + std::to_string(getpid()));
  std::filesystem::create_directories(alone);
  const auto copy = alone / "mirl";
  std::filesystem::copy_file(mirl_path, copy, std::filesystem::copy_options::overwrite_existing);

  const auto windowed = run_program({copy.string()});
  const auto probed = run_program({copy.string(), "--probe"});
  std::filesystem::remove_all(alone);

  EXPECT_NE(windowed.status, 0);
  EXPECT_EQ(windowed.err.rfind("Could not start Mirl: ", 0), 0U) << windowed.err;
  EXPECT_NE(windowed.err.find("libmirl-shell.so"), std::string::npos) << windowed.err;
  EXPECT_EQ(probed.status, 0) << probed.err;
  EXPECT_EQ(probed.out, "Linux media bridge OK; 0 session(s)\n");
}

// The probe must start as quickly as a plain D-Bus client, so the executable itself names none
// of the libraries that only the window, its downloads and its lyric finder use: they come with
// the shell module.
TEST(ProbeTest, TheExecutableNeedsNeitherTheWindowNorTheDownloadLibraries) {
  const auto result = run_program({"readelf", "--dynamic", "--wide", mirl_path}, {{"LC_ALL", "C"}});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> needed;
  for (const auto& line : lines(result.out)) {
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
          "libjavascriptcoregtk", "libsoup", "libgtk", "libgdk", "libtag"}) {
      EXPECT_FALSE(library.starts_with(unwanted)) << library;
    }
  }
}

TEST(ProbeTest, WithoutABusPrintsTheFailureAndEndsWithOne) {
  const auto result =
      probe({"--probe"}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mirl/bus"}});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const auto output = lines(result.err);
  ASSERT_EQ(output.size(), 1U) << result.err;
  EXPECT_TRUE(output[0].starts_with("Media bridge failed: ")) << output[0];
  EXPECT_GT(output[0].size(), std::string("Media bridge failed: ").size());
}

TEST(ProbeTest, ClosedOrBrokenStreamsChangeNothing) {
  const DemoPlayerProcess player({"--title", "Song"});
  ASSERT_TRUE(player.ready());
  const std::string dead_bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/mirl/bus";
  struct Case {
    const char* script;
    int status;
  };
  for (const auto& [script, status] : {
           Case{R"(exec "$0" --probe >&-)", 0},
           Case{R"(exec "$0" --probe >&- 2>&- <&-)", 0},
           Case{R"("$0" --probe | exit 0; exit "${PIPESTATUS[0]}")", 0},
           Case{R"(exec env "$1" "$0" --probe 2>&-)", 1},
           Case{R"(env "$1" "$0" --probe 2>&1 >/dev/null | exit 0; exit "${PIPESTATUS[0]}")", 1},
       }) {
    const auto result = run_program({"bash", "-c", script, mirl_path, dead_bus});
    EXPECT_TRUE(result.exited) << script;
    EXPECT_EQ(result.status, status) << script;
  }
}

std::string mpris_script() {
  for (const char* path : {"/usr/lib/mpv-mpris/mpris.so", "/etc/mpv/scripts/mpris.so",
                           "/usr/lib/x86_64-linux-gnu/mpv/scripts/mpris.so"}) {
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

TEST(ProbeTest, SeesARealPlayerWithItsTags) {
  const auto script = mpris_script();
  ASSERT_FALSE(script.empty()) << "mpv-mpris is not installed";
  const auto directory =
      std::filesystem::temp_directory_path() / ("mirl-probe-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const auto song = (directory / "song.ogg").string();
  const auto made =
      run_program({"sox", "-n", "-r", "44100", "-c", "2", "--comment", "TITLE=Tagged Song",
                   "--add-comment", "ARTIST=Tag Artist", "--add-comment", "ALBUM=Tag Album", song,
                   "synth", "30", "sine", "440"});
  ASSERT_EQ(made.status, 0) << made.err;

  std::string line;
  {
    const test_support::BackgroundProgram mpv({"mpv", "--no-config", "--no-video", "--ao=null",
                                               "--no-terminal", "--loop-file=inf",
                                               "--script=" + script, song});
    const bool seen = test_support::wait_until([&line] {
      for (const auto& each : lines(probe().out)) {
        if (each.starts_with("mpv") && each.find("Tagged Song") != std::string::npos) {
          line = each;
          return true;
        }
      }
      return false;
    });
    EXPECT_TRUE(seen) << "mpv never showed its track";
  }
  std::filesystem::remove_all(directory);

  const auto parts = fields(line);
  ASSERT_EQ(parts.size(), 5U) << line;
  EXPECT_EQ(parts[1], "Tagged Song");
  EXPECT_EQ(parts[2], "Tag Artist");
  EXPECT_EQ(parts[4].substr(parts[4].find('/')), "/30s");
}

}  // namespace
}  // namespace mirl
