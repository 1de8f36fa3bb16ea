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

}  // namespace
}  // namespace mirl::media
