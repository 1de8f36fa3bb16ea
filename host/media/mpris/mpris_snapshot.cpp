#include "host/media/media_session.h"

namespace mirl::media {

Result<std::vector<MediaSession>> snapshot_sessions() {
  return Failure{"not built yet"};
}

}  // namespace mirl::media
