#pragma once

#include <string>
#include <vector>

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

// Reads every media session afresh, in the platform's order.
Result<std::vector<MediaSession>> snapshot_sessions();

}  // namespace mirl::media
