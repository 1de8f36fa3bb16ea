/*
 * Checks the strip's default place, the choice between it and a stored place, and the JSON form.
 * The choice is tested against two monitors side by side, with the left work area as the window's
 * own, so a refused place has one known fallback. The stored and the JSON cases are tables, each
 * row run as a test of its own.
 */
#include "host/strip_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace mirl::strip {
namespace {

const Rect left_monitor{.x = 0, .y = 0, .width = 1920, .height = 1080};
// Begins where the left monitor ends and is 56 px shorter, so y = 1030 is below this one though
// still within the left one's height.
const Rect right_monitor{.x = 1920, .y = 0, .width = 1280, .height = 1024};
// The left monitor less a 40 px panel along its bottom.
const Rect left_work_area{.x = 0, .y = 0, .width = 1920, .height = 1040};

TEST(StripPlacement, OpensCentredAtTheBottomOfTheWorkAreaLessItsMargin) {
  EXPECT_EQ(default_place(left_work_area), (Rect{.x = 480, .y = 872, .width = 960, .height = 120}));
  // The area's own origin counts: x = 1920 + (1280 - 960) / 2 = 2080 and y = 24 + 1000 - 120 - 48
  // = 856.
  EXPECT_EQ(default_place({.x = 1920, .y = 24, .width = 1280, .height = 1000}),
            (Rect{.x = 2080, .y = 856, .width = 960, .height = 120}));
}

TEST(StripPlacement, NarrowsToAMonitorNarrowerThanTheStrip) {
  // The width drops to 800, which leaves nothing to centre; y = 600 - 120 - 48 = 432.
  EXPECT_EQ(default_place({.x = 0, .y = 0, .width = 800, .height = 600}),
            (Rect{.x = 0, .y = 432, .width = 800, .height = 120}));
}

struct StoredCase {
  const char* name;
  std::optional<Rect> stored;
  bool kept;
};

class StoredPlace : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredPlace, IsKeptOnlyWhereTheUserCanStillReachIt) {
  const auto& [name, stored, kept] = GetParam();
  const std::vector<Rect> monitors{left_monitor, right_monitor};
  const Rect chosen = choose_place(stored, monitors, left_work_area);
  // `*stored` is evaluated for kept cases alone, so the row without a stored place never
  // dereferences an empty optional.
  EXPECT_EQ(chosen, kept ? *stored : default_place(left_work_area)) << name;
}

// The two rows off the left edge lie on either side of the 32 px limit: 960 - 920 leaves 40 px on
// screen, 960 - 940 leaves 20. The last row lies wholly on the left monitor and is refused for its
// size alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlace,
    testing::Values(
        StoredCase{"none", std::nullopt, false},
        StoredCase{"on the left monitor", Rect{100, 200, 960, 120}, true},
        StoredCase{"on the right monitor", Rect{2000, 900, 700, 90}, true},
        StoredCase{"across both monitors", Rect{1500, 500, 960, 120}, true},
        StoredCase{"mostly off the left edge, a grip still on", Rect{-920, 10, 960, 120}, true},
        StoredCase{"only a sliver on screen", Rect{-940, 10, 960, 120}, false},
        StoredCase{"right of every monitor", Rect{3300, 10, 960, 120}, false},
        StoredCase{"below the shorter right monitor", Rect{2000, 1030, 960, 120}, false},
        StoredCase{"too small to read", Rect{100, 100, 200, 40}, false}),
    [](const testing::TestParamInfo<StoredCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so the readable
      // name appears in the failure message instead.
      return "case" + std::to_string(info.index);
    });

TEST(StripPlacement, WithNoMonitorKnownOpensAtTheDefault) {
  // The same place would be kept if the left monitor were in the list.
  EXPECT_EQ(choose_place(Rect{100, 100, 960, 120}, {}, left_work_area),
            default_place(left_work_area));
}

struct ReadCase {
  const char* text;
  std::optional<Rect> place;
};

class ReadPlace : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPlace, TakesWholePixelsAndTurnsDamageIntoNoPlace) {
  const auto& [text, place] = GetParam();
  EXPECT_EQ(read_place(nlohmann::json::parse(text)), place) << text;
}

// Unknown keys are ignored and a negative y is a valid place. 1e300 is whole but beyond the
// coordinate limit; 10.5 is within the limit but not whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPlace,
    testing::Values(ReadCase{R"({"x":10,"y":-20,"width":960,"height":120})",
                             Rect{10, -20, 960, 120}},
                    ReadCase{R"({"x":10,"y":20,"width":960,"height":120,"extra":true})",
                             Rect{10, 20, 960, 120}},
                    ReadCase{"null", std::nullopt}, ReadCase{R"("960x120")", std::nullopt},
                    ReadCase{R"([10,20,960,120])", std::nullopt},
                    ReadCase{R"({"x":10,"y":20,"width":960})", std::nullopt},
                    ReadCase{R"({"x":"10","y":20,"width":960,"height":120})", std::nullopt},
                    ReadCase{R"({"x":10.5,"y":20,"width":960,"height":120})", std::nullopt},
                    ReadCase{R"({"x":1e300,"y":20,"width":960,"height":120})", std::nullopt},
                    ReadCase{R"({"x":10,"y":20,"width":0,"height":120})", std::nullopt},
                    ReadCase{R"({"x":10,"y":20,"width":960,"height":-5})", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST(StripPlacement, WritesThePlaceWithItsKeysInOrder) {
  EXPECT_EQ(place_json({.x = 1, .y = 2, .width = 3, .height = 4}).dump(),
            R"({"x":1,"y":2,"width":3,"height":4})");
}

}  // namespace
}  // namespace mirl::strip
