#pragma once

namespace mirl::shell {

// Opens the window and runs its event loop until it closes; answers the exit status.
int run_windowed(int argc, char** argv);

}  // namespace mirl::shell
