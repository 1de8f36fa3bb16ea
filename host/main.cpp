#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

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

}  // namespace

int main(int argc, char** argv) {
  // The program path counts too: every argument is compared whole and exactly.
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const bool probe =
      std::ranges::any_of(args, [](const char* arg) { return std::string_view(arg) == "--probe"; });
  if (probe) return mirl::run_probe(mirl::media::MediaBridge(mirl::platform::make_media_backend()));
  end_windowed_process(mirl::run_windowed_from_module(argc, argv));
}
