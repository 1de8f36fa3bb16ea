#pragma once

namespace mirl {

// Takes one snapshot of the media sessions, prints it and answers the exit status.
int run_probe();

}  // namespace mirl
