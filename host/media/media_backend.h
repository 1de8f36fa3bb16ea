#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/media/deadline.h"
#include "host/media/media_time.h"
#include "host/result.h"

namespace mirl::media {

// The seam between the platform-free rules and a platform's media sessions: what a backend
// implements. It is shaped like the platform's session manager: a backend hands out a manager,
// a manager lists sessions, and every read of a session, every action on it and the fetch of its
// picture may fail on its own. Times are `Ticks` (media_time.h).
//
// A backend lives in a folder of its own beside mpris/, implements `MediaBackend` and offers a
// factory; host/platform/ picks the one this build is for. Nothing in this folder names one.

struct MediaProperties {
  std::string title;
  std::string artist;
  std::string album;
};

// Spans count from the start of the track; `last_updated_time` counts from 1601-01-01 UTC and
// says when the player stamped `position`.
struct TimelineProperties {
  Ticks start_time = 0;
  Ticks end_time = 0;
  Ticks position = 0;
  Ticks last_updated_time = 0;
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
  // Moves the track to `position` from its start. On Windows: the session's
  // TryChangePlaybackPositionAsync(position), whose 100-ns ticks `Ticks` already are.
  virtual Result<bool> try_change_playback_position(Ticks position) = 0;

  // The picture of the track that `media_properties` describes, as a data URL of an accepted
  // type and size; nothing when there is none or it cannot be read.
  virtual std::optional<std::string> thumbnail_data_url() = 0;

  // Where the track's file lies, exactly as the player reports it (MPRIS xesam:url); nothing when
  // it reports none or it cannot be read. Windows' sessions tell no such thing, so a backend may
  // leave this out.
  virtual std::optional<std::string> track_url() { return std::nullopt; }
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

// How long a backend waits for one player in one step, whatever the platform. A player that takes
// longer is broken, and one broken player must never hold up the others or the window: it is left
// out of a snapshot, and an action or a picture asked of it ends with the platform's error text.
// A command's steps together never take longer than its deadline (deadline.h).
inline constexpr std::chrono::milliseconds snapshot_read_timeout{2000};
inline constexpr std::chrono::milliseconds player_call_timeout{5000};

// What a manager is wanted for, so a backend can read its sessions in the way that suits.
enum class SessionUse {
  // Every session will be read: a backend may ask all its players at once, so players that hang
  // cost one wait together instead of one each. Each waits `snapshot_read_timeout` at most.
  snapshot,
  // One session will be found by its id and acted on: only that one should be asked, each step
  // waiting `player_call_timeout` at most.
  one_session,
};

// A platform's media sessions. Any thread may call it, and several at once.
class MediaBackend {
 public:
  MediaBackend() = default;
  MediaBackend(const MediaBackend&) = delete;
  MediaBackend& operator=(const MediaBackend&) = delete;
  MediaBackend(MediaBackend&&) = delete;
  MediaBackend& operator=(MediaBackend&&) = delete;
  virtual ~MediaBackend() = default;

  // A fresh manager for one call, or the error text when the platform's sessions can't be
  // reached. Everything the manager and its sessions do, reaching the platform included, ends by
  // `deadline`: a step that would start after it fails with `timed_out_text` (error_text.h)
  // without asking the player, and a picture that cannot be had in time is no picture.
  virtual Result<std::unique_ptr<SessionManager>> request_session_manager(
      SessionUse use, const Deadline& deadline) = 0;
};

}  // namespace mirl::media
