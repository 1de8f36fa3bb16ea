#include "host/media/media_session.h"
#include "host/media/mpris/mpris_source.h"

namespace mirl::media {

Result<std::vector<MediaSession>> snapshot_sessions() {
  return snapshot_sessions(mpris::request_mpris_manager, system_clock_now);
}

}  // namespace mirl::media
