#include "host/shell/shell.h"
#include "host/shell_loader.h"

extern "C" __attribute__((visibility("default"))) int mirl_shell_run_windowed(int argc,
                                                                              char** argv) {
  return mirl::shell::run_windowed(argc, argv);
}
