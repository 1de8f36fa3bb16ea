#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/media/media_backend.h"
#include "host/result.h"

namespace mirl::media {

// One media session as the page sees it; times in seconds. The field order is
// the key order of its JSON form.
struct MediaSession {
  std::string id;
  std::string title;
  std::string artist;
  std::string album;
  bool playing = false;
  double position = 0;
  double duration = 0;
  double rate = 1;
};

// Reads every media session afresh, in the platform's order, over any backend's manager.
Result<std::vector<MediaSession>> snapshot_sessions(const ManagerRequest& request_manager,
                                                    const Clock& clock);

// One session as the page sees it, its position carried forward to now while it plays; nothing
// when any read the record needs fails.
std::optional<MediaSession> read_session(Session& session, const Clock& clock);

}  // namespace mirl::media
