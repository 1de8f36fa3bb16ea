#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace mirl::media {

// How long a whole command may take from the moment the page sent it: finding the player,
// reading it, the action itself and, for a picture, its download. Each step gets only what is
// left, so a slow player costs a command this much at most, not a time-out per step; and a call
// that waited its turn past its end is answered with the time-out without asking the player.
inline constexpr std::chrono::milliseconds control_deadline{5000};  // media_control, media_seek
inline constexpr std::chrono::milliseconds artwork_deadline{8000};  // media_artwork

using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyClock = std::function<SteadyTime()>;

inline SteadyTime steady_clock_now() {
  return std::chrono::steady_clock::now();
}

// The end of one command's time. Copies share the end, so the steps of one command, on any
// thread, spend one budget.
class Deadline {
 public:
  // `budget` from now on `clock`.
  static Deadline after(std::chrono::milliseconds budget, SteadyClock clock = steady_clock_now) {
    const auto now = clock();
    return {std::move(clock), now + budget};
  }
  // No end of its own: every step keeps just its own limit.
  static Deadline none() { return {steady_clock_now, std::nullopt}; }

  // What a step may take: its own `limit`, or what is left when that is less; 0 once the end has
  // passed. A part of a millisecond left counts as one, so a step never gets 0 while time is left.
  [[nodiscard]] std::chrono::milliseconds left(std::chrono::milliseconds limit) const {
    if (!end_) return limit;
    const auto rest = *end_ - clock_();
    if (rest <= SteadyTime::duration::zero()) return std::chrono::milliseconds::zero();
    return std::min(limit, std::chrono::ceil<std::chrono::milliseconds>(rest));
  }

  [[nodiscard]] bool passed() const { return end_ && clock_() >= *end_; }

 private:
  Deadline(SteadyClock clock, std::optional<SteadyTime> end)
      : clock_(std::move(clock)), end_(end) {}

  SteadyClock clock_;
  std::optional<SteadyTime> end_;
};

}  // namespace mirl::media
