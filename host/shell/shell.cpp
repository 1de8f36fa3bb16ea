#include "host/shell/shell.h"

#include <cstdio>

namespace mirl::shell {

int run_windowed(int /*argc*/, char** /*argv*/) {
  std::fputs("Could not start Mirl: the shell is not built yet\n", stderr);
  return 1;
}

}  // namespace mirl::shell
