#include <algorithm>
#include <span>
#include <string_view>

#include "host/probe.h"
#include "host/shell_loader.h"

int main(int argc, char** argv) {
  // The program path counts too: every argument is compared whole and exactly.
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const bool probe =
      std::ranges::any_of(args, [](const char* arg) { return std::string_view(arg) == "--probe"; });
  return probe ? mirl::run_probe() : mirl::run_windowed_from_module(argc, argv);
}
