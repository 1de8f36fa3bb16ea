#include "host/media/media_session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirl::media {
namespace {

constexpr auto tick_rate = static_cast<double>(ticks_per_second);
constexpr auto unix_epoch_since_1601 = static_cast<double>(seconds_from_1601_to_1970);

// Differences are taken in whole ticks before converting, so large stamps keep their precision;
// a difference beyond 64 bits falls back to floating point rather than wrapping.
double seconds_between(Ticks to, Ticks from) {
  Ticks difference = 0;
  if (!__builtin_sub_overflow(to, from, &difference)) {
    return static_cast<double>(difference) / tick_rate;
  }
  return (static_cast<double>(to) - static_cast<double>(from)) / tick_rate;
}

double seconds_since_1601(UnixTime now) {
  if (now.seconds < 0 || (now.seconds == 0 && now.nanoseconds < 0)) {
    return unix_epoch_since_1601;
  }
  return static_cast<double>(now.seconds) + static_cast<double>(now.nanoseconds) / 1e9 +
         unix_epoch_since_1601;
}

// A rate that is not a finite number would turn the position and the page's estimate into
// NaN or infinity, so it counts as no rate at all.
double usable_rate(std::optional<double> rate) {
  return rate && std::isfinite(*rate) ? *rate : 1.0;
}

}  // namespace

std::optional<MediaSession> read_session(Session& session, const Clock& clock) {
  auto properties = session.media_properties();
  if (!properties.ok()) return std::nullopt;
  const auto timeline = session.timeline_properties();
  if (!timeline.ok()) return std::nullopt;
  const auto status = session.playback_status();
  if (!status.ok()) return std::nullopt;
  const double rate = usable_rate(session.playback_rate());
  const double now = seconds_since_1601(clock());
  const double last = static_cast<double>(timeline.value().last_updated_time) / tick_rate;
  const double raw_duration =
      seconds_between(timeline.value().end_time, timeline.value().start_time);

  // Only a playing player that stamped its timeline after 1970 is carried forward.
  double elapsed = 0;
  if (status.value() == PlaybackStatus::playing && last > unix_epoch_since_1601) {
    elapsed = std::max(now - last, 0.0) * rate;
    if (!std::isfinite(elapsed)) elapsed = 0;
  }
  const double raw_position =
      seconds_between(timeline.value().position, timeline.value().start_time);

  auto id = session.source_app_id();
  if (!id.ok()) return std::nullopt;

  MediaSession record;
  record.id = std::move(id).value();
  record.title = std::move(properties.value().title);
  record.artist = std::move(properties.value().artist);
  record.album = std::move(properties.value().album);
  record.duration = std::isnan(raw_duration) ? 0.0 : std::max(raw_duration, 0.0);
  record.position = std::max(raw_position + elapsed, 0.0);
  if (record.duration > 0) record.position = std::min(record.position, record.duration);
  record.playing = status.value() == PlaybackStatus::playing;
  record.rate = rate;
  return record;
}

Result<std::vector<MediaSession>> snapshot_sessions(const ManagerRequest& request_manager,
                                                    const Clock& clock) {
  auto manager = request_manager();
  if (!manager.ok()) return Failure{manager.error()};
  auto sessions = manager.value()->sessions();
  if (!sessions.ok()) return Failure{sessions.error()};
  std::vector<MediaSession> snapshot;
  for (const auto& session : sessions.value()) {
    // A session that cannot be read is left out without a word; the others still count.
    if (!session) continue;
    if (auto record = read_session(*session, clock)) snapshot.push_back(std::move(*record));
  }
  return snapshot;
}

}  // namespace mirl::media
