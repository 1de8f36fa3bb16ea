#pragma once

namespace mirl::platform {

// Makes writing to the standard streams safe whatever the process was given: a stream that was
// closed, or whose reader went away, must neither end the process nor let another file take its
// place, so that printing fails quietly and only the exit status tells the outcome.
void make_standard_streams_safe();

}  // namespace mirl::platform
