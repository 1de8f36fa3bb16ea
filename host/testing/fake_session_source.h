/*
 * Plays the media backend from plain records, so tests can choose what each read answers.
 * manager_of makes a ManagerRequest; each call of it builds a FakeManager, whose sessions() builds
 * a FakeSession from each SessionState. States are copied on the way down, while the CallLog is
 * one shared list, so a test that keeps its pointer sees the transport calls of every session.
 * unavailable_manager fails one step earlier, before there is a manager.
 */
#pragma once

// A session source for tests: sessions are plain records, and each read can be made to fail.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/media/media_backend.h"

namespace mirl::media::fake {

// Which of a session's reads fail.
struct Faults {
  // These cover the reads that answer a Result; rate, picture and url show a missing value by an
  // empty optional instead.
  bool properties = false;
  bool timeline = false;
  bool status = false;
  bool id = false;
};

struct SessionState {
  // The defaults describe a healthy, playing session, so a test sets just the fields it is about.
  std::string id = "player";
  MediaProperties properties{"Title", "Artist", "Album"};
  TimelineProperties timeline;
  PlaybackStatus status = PlaybackStatus::playing;
  std::optional<double> rate = 1.0;
  Faults faults;
  // What every transport call answers.
  std::optional<bool> transport_answer = true;  // nothing: the call fails
  std::optional<std::string> picture;
  std::optional<std::string> url;
};

// Transport calls the sessions of one manager received, as "id:action"; a seek is
// "id:seek TICKS".
using CallLog = std::shared_ptr<std::vector<std::string>>;

class FakeSession : public Session {
 public:
  FakeSession(SessionState state, CallLog calls)
      : state_(std::move(state)), calls_(std::move(calls)) {}

  Result<std::string> source_app_id() override {
    // Affects this read alone: transport still logs the session under its real id.
    if (state_.faults.id) return Failure{"id unreadable (0x80004005)"};
    return state_.id;
  }
  Result<MediaProperties> media_properties() override {
    if (state_.faults.properties) return Failure{"properties"};
    return state_.properties;
  }
  Result<TimelineProperties> timeline_properties() override {
    if (state_.faults.timeline) return Failure{"timeline"};
    return state_.timeline;
  }
  Result<PlaybackStatus> playback_status() override {
    if (state_.faults.status) return Failure{"status"};
    return state_.status;
  }
  std::optional<double> playback_rate() override { return state_.rate; }

  Result<bool> try_toggle_play_pause() override { return transport("toggle"); }
  Result<bool> try_skip_previous() override { return transport("previous"); }
  Result<bool> try_skip_next() override { return transport("next"); }
  Result<bool> try_change_playback_position(Ticks position) override {
    return transport("seek " + std::to_string(position));
  }
  std::optional<std::string> thumbnail_data_url() override { return state_.picture; }
  std::optional<std::string> track_url() override { return state_.url; }

 private:
  // Logs the call before choosing the answer, so refused and failing calls are recorded too; a
  // seek to 5 on the default session adds "player:seek 5". The state stays as it was: a toggle
  // doesn't change what playback_status answers.
  Result<bool> transport(const std::string& action) {
    // The log is optional; with a null pointer calls are answered but not recorded.
    if (calls_) calls_->push_back(state_.id + ":" + action);
    // Three outcomes: true for accepted, false for refused, and a Failure when no answer is set.
    if (!state_.transport_answer) return Failure{"The player hung up (0x80070006)"};
    return *state_.transport_answer;
  }

  SessionState state_;
  CallLog calls_;
};

class FakeManager : public SessionManager {
 public:
  FakeManager(std::vector<SessionState> states, std::optional<std::string> list_failure,
              CallLog calls)
      : states_(std::move(states)),
        list_failure_(std::move(list_failure)),
        calls_(std::move(calls)) {}

  // A list failure wins over any states given. Otherwise each call makes new sessions, in the
  // order of the states.
  Result<SessionList> sessions() override {
    if (list_failure_) return Failure{*list_failure_};
    SessionList list;
    list.reserve(states_.size());
    for (const auto& state : states_) list.push_back(std::make_unique<FakeSession>(state, calls_));
    return list;
  }

 private:
  std::vector<SessionState> states_;
  std::optional<std::string> list_failure_;
  CallLog calls_;
};

inline ManagerRequest manager_of(std::vector<SessionState> states,
                                 std::optional<std::string> list_failure = std::nullopt,
                                 CallLog calls = nullptr) {
  // The captures are copied, not moved, into each manager, so the request can be called again and
  // starts from the same states; the copies of `calls` still point to one log.
  return [states = std::move(states), list_failure = std::move(list_failure),
          calls = std::move(calls)]() -> Result<std::unique_ptr<SessionManager>> {
    return std::unique_ptr<SessionManager>(
        std::make_unique<FakeManager>(states, list_failure, calls));
  };
}

// Differs from a `list_failure`, where the manager is delivered and its sessions() fails.
inline ManagerRequest unavailable_manager(std::string text) {
  return [text = std::move(text)]() -> Result<std::unique_ptr<SessionManager>> {
    return Failure{text};
  };
}

}  // namespace mirl::media::fake
