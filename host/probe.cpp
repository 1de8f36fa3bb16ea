#include "host/probe.h"

#include "host/media/media_session.h"

namespace mirl {

int run_probe() { return media::snapshot_sessions().ok() ? 0 : 1; }

}  // namespace mirl
