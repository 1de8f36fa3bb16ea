#include "host/media/media_time.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace mirl::media {

UnixTime system_clock_now() {
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto whole = std::chrono::floor<seconds>(since_epoch);
  return {whole.count(), duration_cast<nanoseconds>(since_epoch - whole).count()};
}

Ticks ticks_since_1601(UnixTime time) {
  return (time.seconds + seconds_from_1601_to_1970) * ticks_per_second + time.nanoseconds / 100;
}

Ticks ticks_from_microseconds(std::int64_t microseconds) {
  Ticks ticks = 0;
  if (!__builtin_mul_overflow(microseconds, ticks_per_microsecond, &ticks)) return ticks;
  return microseconds > 0 ? std::numeric_limits<Ticks>::max() : std::numeric_limits<Ticks>::min();
}

Ticks ticks_from_seconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  // 2^63 ticks, the first count beyond 64 bits; every double below it converts exactly.
  constexpr double beyond = 9'223'372'036'854'775'808.0;
  const double ticks = std::round(seconds * static_cast<double>(ticks_per_second));
  if (ticks >= beyond) return std::numeric_limits<Ticks>::max();
  if (ticks < -beyond) return std::numeric_limits<Ticks>::min();
  return static_cast<Ticks>(ticks);
}

std::int64_t microseconds_from_ticks(Ticks ticks) {
  const Ticks whole = ticks / ticks_per_microsecond;
  const Ticks rest = ticks % ticks_per_microsecond;
  if (2 * rest >= ticks_per_microsecond) return whole + 1;
  if (2 * rest <= -ticks_per_microsecond) return whole - 1;
  return whole;
}

}  // namespace mirl::media
