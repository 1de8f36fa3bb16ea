/*
 * Turns the program's arguments into one CommandLine and builds the help, version and refusal
 * texts. Parsing and help both walk the options table, so a row's flag, mode and summary take
 * effect in both. A flag with an effect beyond its mode, as --json has, also needs a line in the
 * parser.
 */
#include "host/command_line.h"

#include <algorithm>

#include "host/app_config.h"

namespace mirl {
namespace {

constexpr std::string_view program = "mirl";

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments) {
  const auto is_probe = [](const char* argument) {
    return std::string_view(argument) == "--probe";
  };
  if (std::ranges::any_of(arguments, is_probe)) return {Mode::probe, {}, false};
  CommandLine read;
  // The min keeps subspan within bounds for an empty list, which then reads as Mode::window.
  for (const char* argument : arguments.subspan(std::min<std::size_t>(1, arguments.size()))) {
    const std::string_view text(argument);
    const auto known = std::ranges::find(options, text, &OptionRow::flag);
    if (known == options.end()) return {Mode::unknown_option, std::string(text), false};
    if (text == "--json") read.json = true;
    // "--automation" maps to Mode::window and so leaves the choice open: "--automation --help"
    // still gives Mode::help.
    if (read.mode == Mode::window) read.mode = known->mode;
  }
  return read;
}

std::string usage_text() {
  std::size_t widest = 0;
  for (const auto& option : options) {
    if (!option.summary.empty()) widest = std::max(widest, option.flag.size());
  }
  const auto line = [widest](std::string_view flag, std::string_view summary) {
    std::string start = "  " + std::string(program) + (flag.empty() ? "" : " ") + std::string(flag);
    // Pads to the summaries' column: 2 + 4 + 1 + 9 + 2 = 18, with "--version" the widest listed
    // flag.
    start.resize(2 + program.size() + 1 + widest + 2, ' ');
    return start + std::string(summary) + "\n";
  };
  std::string text =
      std::string(config::product_name) + ": " + std::string(config::description) + "\n\nUsage:\n";
  text += line("", "open the window");
  for (const auto& option : options) {
    if (!option.summary.empty()) text += line(option.flag, option.summary);
  }
  return text;
}

std::string version_text() {
  return std::string(program) + " " + std::string(config::version);
}

std::string unknown_option_text(std::string_view argument) {
  return std::string(program) + ": unknown option '" + std::string(argument) + "'";
}

}  // namespace mirl
