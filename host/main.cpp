#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "host/command_line.h"
#include "host/lyrics_bus/follow.h"
#include "host/media/media_bridge.h"
#include "host/platform/media_backend.h"
#include "host/probe.h"
#include "host/shell_loader.h"

namespace {

// Once the window is gone, worker threads may still wait on a player or a catalog. Ending the
// process without running static destructors keeps them from touching torn-down shared state;
// the web view and its storage were already closed when the shell returned.
[[noreturn]] void end_windowed_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

void print(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

constexpr int unknown_option_status = 2;

}  // namespace

int main(int argc, char** argv) {
  const auto command_line =
      mirl::read_command_line(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
  switch (command_line.mode) {
    case mirl::Mode::probe:
      return mirl::run_probe(mirl::media::MediaBridge(mirl::platform::make_media_backend()));
    case mirl::Mode::follow:
      return mirl::lyrics_bus::run_follow({.json = command_line.json});
    case mirl::Mode::help:
      print(stdout, mirl::usage_text());
      return 0;
    case mirl::Mode::version:
      print(stdout, mirl::version_text() + "\n");
      return 0;
    case mirl::Mode::unknown_option:
      print(stderr, mirl::unknown_option_text(command_line.unknown) + "\n" + mirl::usage_text());
      return unknown_option_status;
    case mirl::Mode::window:
      break;
  }
  end_windowed_process(mirl::run_windowed_from_module(argc, argv));
}
