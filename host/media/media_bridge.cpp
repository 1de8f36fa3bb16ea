#include "host/media/media_bridge.h"

#include <utility>

#include "host/media/transport.h"

namespace mirl::media {

MediaBridge::MediaBridge(std::shared_ptr<MediaBackend> backend, Clock clock)
    : backend_(std::move(backend)), clock_(std::move(clock)) {}

ManagerRequest MediaBridge::request_for(SessionUse use) const {
  return [backend = backend_, use] { return backend->request_session_manager(use); };
}

Result<std::vector<MediaSession>> MediaBridge::snapshot_sessions() const {
  return media::snapshot_sessions(request_for(SessionUse::snapshot), clock_);
}

Result<bool> MediaBridge::media_control(std::string_view id, std::string_view action) const {
  return media::media_control(request_for(SessionUse::one_session), id, action);
}

Result<bool> MediaBridge::media_seek(std::string_view id, double position) const {
  return media::media_seek(request_for(SessionUse::one_session), id, position);
}

Result<std::optional<std::string>> MediaBridge::media_artwork(std::string_view id,
                                                              std::string_view title,
                                                              std::string_view artist,
                                                              std::string_view album) const {
  return media::media_artwork(request_for(SessionUse::one_session), id, title, artist, album);
}

Result<std::optional<TrackLocation>> MediaBridge::session_track(std::string_view id) const {
  return media::session_track(request_for(SessionUse::one_session), id);
}

}  // namespace mirl::media
