#include "host/platform/standard_streams.h"

namespace mirl::platform {

// Windows raises no signal for a broken pipe, and a windowed program started without streams
// has no descriptors 0 to 2 that a later file could take: writes to them fail and return. So
// nothing needs doing here.
void make_standard_streams_safe() {}

}  // namespace mirl::platform
