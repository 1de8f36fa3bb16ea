#include "host/media/mpris/mpris_source.h"
#include "host/media/session_transport.h"
#include "host/media/transport.h"

namespace mirl::media {
namespace {

// Both commands act on one player, so only that one is asked for its properties.
Result<std::unique_ptr<SessionManager>> request_manager() {
  return mpris::request_session_manager(mpris::PlayerReading::on_demand);
}

}  // namespace

Result<bool> media_control(std::string_view id, std::string_view action) {
  return media_control(request_manager, id, action);
}

Result<std::optional<std::string>> media_artwork(std::string_view id, std::string_view title,
                                                 std::string_view artist, std::string_view album) {
  return media_artwork(request_manager, id, title, artist, album);
}

}  // namespace mirl::media
