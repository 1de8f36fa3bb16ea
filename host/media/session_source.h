#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

namespace mirl::media {

// The seam between the platform-free rules and a platform's media sessions. It is shaped like
// the platform's session manager: a manager lists sessions, and every read of a session may
// fail on its own. Times are 100-nanosecond ticks.

struct MediaProperties {
  std::string title;
  std::string artist;
  std::string album;
};

// Spans count from the start of the track; `last_updated_time` counts from 1601-01-01 UTC and
// says when the player stamped `position`.
struct TimelineProperties {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t position = 0;
  std::int64_t last_updated_time = 0;
};

enum class PlaybackStatus : int {
  closed = 0,
  opened = 1,
  changing = 2,
  stopped = 3,
  playing = 4,
  paused = 5,
};

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) = delete;
  Session& operator=(Session&&) = delete;
  virtual ~Session() = default;

  virtual Result<std::string> source_app_id() = 0;
  virtual Result<MediaProperties> media_properties() = 0;
  virtual Result<TimelineProperties> timeline_properties() = 0;
  virtual Result<PlaybackStatus> playback_status() = 0;
  // Nothing when the player gives no rate or it cannot be read.
  virtual std::optional<double> playback_rate() = 0;

  // Transport: whether the player accepted, or the text of a failed call. A player that says
  // it cannot do this declines.
  virtual Result<bool> try_toggle_play_pause() = 0;
  virtual Result<bool> try_skip_previous() = 0;
  virtual Result<bool> try_skip_next() = 0;

  // The picture of the track that `media_properties` describes, as a data URL of an accepted
  // type and size; nothing when there is none or it cannot be read.
  virtual std::optional<std::string> thumbnail_data_url() = 0;
};

using SessionList = std::vector<std::unique_ptr<Session>>;

class SessionManager {
 public:
  SessionManager() = default;
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;
  SessionManager(SessionManager&&) = delete;
  SessionManager& operator=(SessionManager&&) = delete;
  virtual ~SessionManager() = default;

  // Every session in the platform's order.
  virtual Result<SessionList> sessions() = 0;
};

// Obtains a fresh manager for one call.
using ManagerRequest = std::function<Result<std::unique_ptr<SessionManager>>()>;

// The wall clock since 1970-01-01 UTC; negative when the clock stands before it.
struct UnixTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
using Clock = std::function<UnixTime()>;

UnixTime system_clock_now();

}  // namespace mirl::media
