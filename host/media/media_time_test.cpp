#include "host/media/media_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirl::media {
namespace {

TEST(MediaTimeTest, CountsTicksFrom1601) {
  EXPECT_EQ(ticks_since_1601({0, 0}), 116'444'736'000'000'000);
  EXPECT_EQ(ticks_since_1601({1, 500}), 116'444'736'010'000'005);
}

TEST(MediaTimeTest, MicrosecondsBeyondTicksSaturate) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(ticks_from_microseconds(1'500'000), 15'000'000);
  EXPECT_EQ(ticks_from_microseconds(-3), -30);
  EXPECT_EQ(ticks_from_microseconds(most / 10 + 1), most);
  EXPECT_EQ(ticks_from_microseconds(least / 10 - 1), least);
}

TEST(MediaTimeTest, SecondsBecomeTheNearestTickAndSaturate) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double seconds;
    Ticks ticks;
  };
  for (const auto& [seconds, ticks] :
       {Case{0, 0}, Case{42.5, 425'000'000}, Case{30.1, 301'000'000}, Case{0.3, 3'000'000},
        Case{1.00000004, 10'000'000}, Case{1.00000006, 10'000'001}, Case{-2.5, -25'000'000},
        Case{1e300, most}, Case{std::numeric_limits<double>::infinity(), most}, Case{-1e300, least},
        Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    EXPECT_EQ(ticks_from_seconds(seconds), ticks) << seconds;
  }
}

TEST(MediaTimeTest, TicksBecomeTheNearestMicrosecond) {
  struct Case {
    Ticks ticks;
    std::int64_t microseconds;
  };
  for (const auto& [ticks, microseconds] :
       {Case{0, 0}, Case{425'000'000, 42'500'000}, Case{14, 1}, Case{15, 2}, Case{-14, -1},
        Case{-15, -2}, Case{std::numeric_limits<Ticks>::max(), 922'337'203'685'477'581}}) {
    EXPECT_EQ(microseconds_from_ticks(ticks), microseconds) << ticks;
  }
}

}  // namespace
}  // namespace mirl::media
