// `mirl --follow` without the rest of mirl, for the tests: `mirl-follow-test-driver [--json]`.
#include <algorithm>
#include <span>
#include <string_view>

#include "host/lyrics_bus/follow.h"

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const bool json = std::ranges::any_of(
      args.subspan(1), [](const char* arg) { return std::string_view(arg) == "--json"; });
  return mirl::lyrics_bus::run_follow({.json = json});
}
