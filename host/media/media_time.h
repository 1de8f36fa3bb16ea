#pragma once

#include <cstdint>
#include <functional>

namespace mirl::media {

// Time as it crosses the seam between a backend and the media rules. It is the unit of the
// platform's session manager that the rules were written for: a span is a signed 64-bit count of
// 100-nanosecond ticks, and a point in time is such a count since 1601-01-01 00:00:00 UTC. A
// backend whose platform counts otherwise (MPRIS gives microseconds) converts once, here, and
// the rules turn ticks into the page's seconds.
using Ticks = std::int64_t;

inline constexpr Ticks ticks_per_second = 10'000'000;
inline constexpr Ticks ticks_per_microsecond = 10;
// From 1601-01-01 to 1970-01-01, where the wall clock starts counting.
inline constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;

// The wall clock since 1970-01-01 UTC; negative when the clock stands before it.
struct UnixTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
using Clock = std::function<UnixTime()>;

UnixTime system_clock_now();

// The moment `time` as a point in time at the seam.
Ticks ticks_since_1601(UnixTime time);

// A span of microseconds in ticks; one beyond 64 bits saturates instead of wrapping.
Ticks ticks_from_microseconds(std::int64_t microseconds);

// A span of the page's seconds in ticks, to the nearest tick; one beyond 64 bits saturates, and
// NaN is 0.
Ticks ticks_from_seconds(double seconds);

// A span of ticks in microseconds, to the nearest microsecond (halves away from zero).
std::int64_t microseconds_from_ticks(Ticks ticks);

}  // namespace mirl::media
