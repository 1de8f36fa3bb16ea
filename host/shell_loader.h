#pragma once

namespace mirl {

// The entry point that the shell module exports, looked up by this name.
inline constexpr const char* shell_entry_point = "mirl_shell_run_windowed";
// The module's file name; it sits beside the executable in the build folder.
inline constexpr const char* shell_module_name = "libmirl-shell.so";

// Opens the shell module and runs windowed mode; answers the exit status. A module that can't be
// loaded is reported like any other failure to start the shell.
int run_windowed_from_module(int argc, char** argv);

}  // namespace mirl

extern "C" int mirl_shell_run_windowed(int argc, char** argv);
