/*
 * Pins how argument lists map to a mode and what the help, version and refusal texts say. The
 * parsing test runs a table of whole command lines through read_command_line and compares the
 * three result fields. The help test compares the full text and then checks it against the options
 * table, so a new option with a summary needs its line added to the expected text here.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app_config.h"

namespace mirl {
namespace {

// One command line and the CommandLine expected from it; a row that leaves out json expects false.
struct LineCase {
  std::vector<const char*> arguments;  // the program's path first
  Mode mode;
  std::string unknown;
  bool json = false;
};

TEST(CommandLine, EachLineAsksForOneMode) {
  // Order matters in these rows: "--version --help" gives version because the first mode other
  // than window is kept, while "--help extra" is refused because parsing goes on after a mode is
  // found. For the empty argument the expected unknown text is also "", so the mode alone tells it
  // from a plain start.
  const std::vector<LineCase> cases = {
      {{"mirl"}, Mode::window, ""},
      {{"mirl", "--automation"}, Mode::window, ""},
      {{"mirl", "--help"}, Mode::help, ""},
      {{"mirl", "--version"}, Mode::version, ""},
      {{"mirl", "--version", "--help"}, Mode::version, ""},
      {{"mirl", "--probe"}, Mode::probe, ""},
      // The probe wins wherever it stands, the path included, and the rest is then ignored.
      {{"mirl", "first", "--probe"}, Mode::probe, ""},
      {{"mirl", "--probe", "--Probe", "last"}, Mode::probe, ""},
      {{"--probe"}, Mode::probe, ""},
      {{"mirl", "--help", "--probe"}, Mode::probe, ""},
      // The follower prints plain lines unless JSON is asked for, on either side of it.
      {{"mirl", "--follow"}, Mode::follow, ""},
      {{"mirl", "--follow", "--json"}, Mode::follow, "", true},
      {{"mirl", "--json", "--follow"}, Mode::follow, "", true},
      {{"mirl", "--follow", "--probe"}, Mode::probe, ""},
      {{"mirl", "--follow", "--help"}, Mode::follow, ""},
      {{"mirl", "--follow", "--jsonl"}, Mode::unknown_option, "--jsonl"},
      // Anything else is refused, even when it only resembles an option.
      {{"mirl", "--Probe"}, Mode::unknown_option, "--Probe"},
      {{"mirl", "--probe=1"}, Mode::unknown_option, "--probe=1"},
      {{"mirl", "-h"}, Mode::unknown_option, "-h"},
      {{"mirl", "--help", "extra"}, Mode::unknown_option, "extra"},
      {{"mirl", "probe"}, Mode::unknown_option, "probe"},
      {{"mirl", ""}, Mode::unknown_option, ""},
      // The program's own path is never read as an option.
      {{"--help"}, Mode::window, ""},
      {{}, Mode::window, ""},
  };
  for (const auto& c : cases) {
    const auto read = read_command_line(c.arguments);
    // The arguments joined with spaces, so that a failure names its row.
    std::string line;
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    EXPECT_EQ(read.mode, c.mode) << line;
    EXPECT_EQ(read.unknown, c.unknown) << line;
    EXPECT_EQ(read.json, c.json) << line;
  }
}

TEST(CommandLine, TheHelpListsTheWindowAndEveryOptionThatIsNotHidden) {
  EXPECT_EQ(usage_text(),
            "Mirl: A Linux music and lyrics companion\n"
            "\n"
            "Usage:\n"
            "  mirl            open the window\n"
            "  mirl --probe    print the media sessions once and exit\n"
            "  mirl --follow   print the current lyric line each time it changes\n"
            "  mirl --json     with --follow, one JSON object a line, as waybar reads\n"
            "  mirl --help     print this help and exit\n"
            "  mirl --version  print the version and exit\n");
  for (const auto& option : options) {
    // The spaces on both sides make the whole flag match; even the widest one is followed by two
    // spaces of padding.
    const bool listed =
        usage_text().find(" " + std::string(option.flag) + " ") != std::string::npos;
    // Checks both directions: an option with a summary must appear, and one without, such as
    // "--automation", must not.
    EXPECT_EQ(listed, !option.summary.empty()) << option.flag;
  }
}

TEST(CommandLine, VersionAndUnknownOptionTexts) {
  // The expected text takes its number from config::version, so a version change needs no edit
  // here.
  EXPECT_EQ(version_text(), "mirl " + std::string(config::version));
  EXPECT_EQ(unknown_option_text("--frob"), "mirl: unknown option '--frob'");
  EXPECT_EQ(unknown_option_text(""), "mirl: unknown option ''");
}

}  // namespace
}  // namespace mirl
