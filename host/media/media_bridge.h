#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/media/media_backend.h"
#include "host/media/media_session.h"
#include "host/media/transport.h"
#include "host/result.h"

namespace mirl::media {

// The media commands over one backend: what the probe and the command bridge call. The start-up
// code makes the backend of its platform and hands it in; nothing here knows which it is.
class MediaBridge {
 public:
  explicit MediaBridge(std::shared_ptr<MediaBackend> backend, Clock clock = system_clock_now);

  // Every session afresh, in the platform's order.
  [[nodiscard]] Result<std::vector<MediaSession>> snapshot_sessions() const;
  // Each of these ends by its `deadline`, which the bridge starts as the page's call arrives;
  // by default it starts now.
  //
  // "toggle", "previous" or "next" for the first session whose id matches.
  [[nodiscard]] Result<bool> media_control(
      std::string_view id, std::string_view action,
      const Deadline& deadline = Deadline::after(control_deadline)) const;
  // Moves the first session whose id matches to `position` seconds from the track's start.
  [[nodiscard]] Result<bool> media_seek(
      std::string_view id, double position,
      const Deadline& deadline = Deadline::after(control_deadline)) const;
  // The picture of the session's track while it still is the track named.
  [[nodiscard]] Result<std::optional<std::string>> media_artwork(
      std::string_view id, std::string_view title, std::string_view artist, std::string_view album,
      const Deadline& deadline = Deadline::after(artwork_deadline)) const;
  // What the first session whose id matches says of its track; nothing when none does.
  [[nodiscard]] Result<std::optional<TrackLocation>> session_track(std::string_view id) const;

 private:
  [[nodiscard]] ManagerRequest request_for(SessionUse use, const Deadline& deadline) const;

  std::shared_ptr<MediaBackend> backend_;
  Clock clock_;
};

}  // namespace mirl::media
