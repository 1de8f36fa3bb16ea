#include "host/media/media_session.h"
#include "host/media/mpris/mpris_source.h"

namespace mirl::media {

Result<std::vector<MediaSession>> snapshot_sessions() {
  // The snapshot reads every player, so it asks them all at once.
  return snapshot_sessions(
      [] { return mpris::request_session_manager(mpris::PlayerReading::all_at_once); },
      system_clock_now);
}

}  // namespace mirl::media
