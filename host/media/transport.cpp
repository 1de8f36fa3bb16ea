#include "host/media/transport.h"

#include "host/media/error_text.h"

namespace mirl::media {
namespace {

Failure out_of_time() {
  return Failure{std::string(timed_out_text)};
}

Result<SessionList> list_sessions(const ManagerRequest& request_manager, const Deadline& deadline) {
  if (deadline.passed()) return out_of_time();
  auto manager = request_manager();
  if (!manager.ok()) return Failure{manager.error()};
  return manager.value()->sessions();
}

}  // namespace

Result<Session*> find_session(const SessionList& sessions, std::string_view id) {
  for (const auto& session : sessions) {
    if (!session) continue;
    auto session_id = session->source_app_id();
    if (!session_id.ok()) return Failure{session_id.error()};
    if (session_id.value() == id) return session.get();
  }
  return static_cast<Session*>(nullptr);
}

std::optional<std::string> read_artwork(Session& session, std::string_view title,
                                        std::string_view artist, std::string_view album) {
  const auto properties = session.media_properties();
  if (!properties.ok()) return std::nullopt;
  // A picture of a track that has just changed must not show under the old track's name.
  if (properties.value().title != title || properties.value().artist != artist ||
      properties.value().album != album) {
    return std::nullopt;
  }
  return session.thumbnail_data_url();
}

Result<bool> media_control(const ManagerRequest& request_manager, std::string_view id,
                           std::string_view action, const Deadline& deadline) {
  const auto sessions = list_sessions(request_manager, deadline);
  if (!sessions.ok()) return Failure{sessions.error()};
  const auto session = find_session(sessions.value(), id);
  if (!session.ok()) return Failure{session.error()};
  if (session.value() == nullptr) return Failure{std::string(player_gone_text)};
  if (deadline.passed()) return out_of_time();
  // The action is looked at only now: a player that went away is the news that matters.
  if (action == "toggle") return session.value()->try_toggle_play_pause();
  if (action == "previous") return session.value()->try_skip_previous();
  if (action == "next") return session.value()->try_skip_next();
  return Failure{std::string(unsupported_action_text)};
}

Result<bool> media_seek(const ManagerRequest& request_manager, std::string_view id, double position,
                        const Deadline& deadline) {
  const auto sessions = list_sessions(request_manager, deadline);
  if (!sessions.ok()) return Failure{sessions.error()};
  const auto session = find_session(sessions.value(), id);
  if (!session.ok()) return Failure{session.error()};
  if (session.value() == nullptr) return false;
  if (deadline.passed()) return out_of_time();
  return session.value()->try_change_playback_position(ticks_from_seconds(position));
}

Result<std::optional<TrackLocation>> session_track(const ManagerRequest& request_manager,
                                                   std::string_view id) {
  // The manager request carries the caller's time limit for the player's reads.
  const auto sessions = list_sessions(request_manager, Deadline::none());
  if (!sessions.ok()) return Failure{sessions.error()};
  const auto session = find_session(sessions.value(), id);
  if (!session.ok()) return Failure{session.error()};
  if (session.value() == nullptr) return std::optional<TrackLocation>{};
  const auto properties = session.value()->media_properties();
  if (!properties.ok()) return Failure{properties.error()};
  return std::optional<TrackLocation>{TrackLocation{
      session.value()->track_url(), properties.value().artist, properties.value().title}};
}

Result<std::optional<std::string>> media_artwork(const ManagerRequest& request_manager,
                                                 std::string_view id, std::string_view title,
                                                 std::string_view artist, std::string_view album,
                                                 const Deadline& deadline) {
  const auto sessions = list_sessions(request_manager, deadline);
  if (!sessions.ok()) return Failure{sessions.error()};
  const auto session = find_session(sessions.value(), id);
  if (!session.ok()) return Failure{session.error()};
  if (session.value() == nullptr || deadline.passed()) return std::optional<std::string>{};
  return read_artwork(*session.value(), title, artist, album);
}

}  // namespace mirl::media
