#include "host/media/media_bridge.h"

#include <utility>

#include "host/media/transport.h"

namespace mirl::media {

MediaBridge::MediaBridge(std::shared_ptr<MediaBackend> backend, Clock clock)
    : backend_(std::move(backend)), clock_(std::move(clock)) {}

ManagerRequest MediaBridge::request_for(SessionUse use, const Deadline& deadline) const {
  return [backend = backend_, use, deadline] {
    return backend->request_session_manager(use, deadline);
  };
}

// A snapshot has no deadline of its own: each player gets its read's time, and one that takes
// longer is left out while the others are shown.
Result<std::vector<MediaSession>> MediaBridge::snapshot_sessions() const {
  return media::snapshot_sessions(request_for(SessionUse::snapshot, Deadline::none()), clock_);
}

Result<bool> MediaBridge::media_control(std::string_view id, std::string_view action,
                                        const Deadline& deadline) const {
  return media::media_control(request_for(SessionUse::one_session, deadline), id, action, deadline);
}

Result<bool> MediaBridge::media_seek(std::string_view id, double position,
                                     const Deadline& deadline) const {
  return media::media_seek(request_for(SessionUse::one_session, deadline), id, position, deadline);
}

Result<std::optional<std::string>> MediaBridge::media_artwork(std::string_view id,
                                                              std::string_view title,
                                                              std::string_view artist,
                                                              std::string_view album,
                                                              const Deadline& deadline) const {
  return media::media_artwork(request_for(SessionUse::one_session, deadline), id, title, artist,
                              album, deadline);
}

Result<std::optional<TrackLocation>> MediaBridge::session_track(std::string_view id) const {
  // The page stops waiting for its local lyrics after 3 s; the player reads stop there too.
  return media::session_track(
      request_for(SessionUse::one_session, Deadline::after(std::chrono::seconds(3))), id);
}

}  // namespace mirl::media
