#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace mirl {

// What a start of the program is asked to do.
enum class Mode { window, probe, follow, help, version, unknown_option };

struct OptionRow {
  std::string_view flag;
  Mode mode;
  std::string_view summary;  // the help's line; "" keeps an option out of the help
};

// Every option the program takes; a new one is one row here.
inline constexpr std::array options = {
    OptionRow{"--probe", Mode::probe, "print the media sessions once and exit"},
    OptionRow{"--follow", Mode::follow, "print the current lyric line each time it changes"},
    OptionRow{"--json", Mode::follow, "with --follow, one JSON object a line, as waybar reads"},
    OptionRow{"--help", Mode::help, "print this help and exit"},
    OptionRow{"--version", Mode::version, "print the version and exit"},
    // WebKitWebDriver starts the app with it; the window opens as without it, and whether it
    // may be driven is the build's and the environment's choice.
    OptionRow{"--automation", Mode::window, ""},
};

struct CommandLine {
  Mode mode = Mode::window;
  std::string unknown;  // the argument that was not understood, for Mode::unknown_option
  bool json = false;    // "--json" was given: the follower prints waybar's JSON lines
};

// Reads every argument, the program's own path first. "--probe" anywhere, the path included,
// runs the probe and the rest is ignored. Otherwise the first argument after the path that is no
// option makes the whole line unknown, and of several options the first decides.
CommandLine read_command_line(std::span<const char* const> arguments);

// The help: how to start the program and its options.
std::string usage_text();

// "mirl <version>"
std::string version_text();

// "mirl: unknown option '<argument>'"
std::string unknown_option_text(std::string_view argument);

}  // namespace mirl
