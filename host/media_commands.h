#pragma once

#include <memory>
#include <string_view>

#include "host/command_bridge.h"
#include "host/media/media_bridge.h"

namespace mirl {

// The media commands' handlers over one media bridge, each handing on the deadline its call
// brought. The catalog's handler is the caller's to add.
inline bridge::CommandHandlers media_command_handlers(
    const std::shared_ptr<const media::MediaBridge>& media) {
  return {
      .media_sessions = [media] { return media->snapshot_sessions(); },
      .media_control =
          [media](std::string_view id, std::string_view action, const media::Deadline& deadline) {
            return media->media_control(id, action, deadline);
          },
      .media_seek =
          [media](std::string_view id, double position, const media::Deadline& deadline) {
            return media->media_seek(id, position, deadline);
          },
      .media_artwork =
          [media](std::string_view id, std::string_view title, std::string_view artist,
                  std::string_view album, const media::Deadline& deadline) {
            return media->media_artwork(id, title, artist, album, deadline);
          },
      .lyric_catalog = nullptr,
  };
}

}  // namespace mirl
