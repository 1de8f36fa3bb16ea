/*
 * Decides where the strip opens and converts its place from and to JSON. read_place turns a
 * damaged value into no place, which choose_place accepts as `stored`; choose_place keeps a stored
 * place that is large enough and reachable on one monitor, and otherwise falls back on
 * default_place. The functions share no state.
 */
#include "host/strip_placement.h"

#include <algorithm>
#include <string_view>

namespace mirl::strip {
namespace {

// Beyond any screen of today; a larger stored number is damage, not a place.
constexpr int coordinate_limit = 1 << 20;

// Sums the ends as long long, since start plus length could overflow an int. For -920 with length
// 960 against 0 with length 1920, the shared stretch runs from 0 to 40 and gives 40; ranges that
// don't meet give 0.
int overlap(int start_a, int length_a, int start_b, int length_b) {
  const long long end = std::min<long long>(static_cast<long long>(start_a) + length_a,
                                            static_cast<long long>(start_b) + length_b);
  const long long start = std::max(start_a, start_b);
  return static_cast<int>(std::max(0LL, end - start));
}

bool reachable_on(const Rect& place, const Rect& monitor) {
  return overlap(place.x, place.width, monitor.x, monitor.width) >= reachable_overlap &&
         overlap(place.y, place.height, monitor.y, monitor.height) >= reachable_overlap;
}

std::optional<int> whole_number(const nlohmann::json& value, std::string_view key) {
  const auto found = value.find(key);
  if (found == value.end() || !found->is_number()) return std::nullopt;
  const double number = found->get<double>();
  // Negated so that NaN fails too, and done before the cast, which is undefined for a double
  // outside int's range.
  if (!(number >= -coordinate_limit && number <= coordinate_limit)) return std::nullopt;
  if (static_cast<double>(static_cast<int>(number)) != number) return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace

Rect default_place(const Rect& work_area) {
  const int width = std::min(default_width, std::max(work_area.width, 1));
  const int height = std::min(default_height, std::max(work_area.height, 1));
  // In an area too low for strip and margin, the max keeps the strip's top at the area's top: at
  // height 150, 150 - 120 - 48 = -18 becomes 0.
  return {
      .x = work_area.x + (work_area.width - width) / 2,
      .y = work_area.y + std::max(0, work_area.height - height - bottom_margin),
      .width = width,
      .height = height,
  };
}

Rect choose_place(const std::optional<Rect>& stored, const std::vector<Rect>& monitors,
                  const Rect& window_work_area) {
  if (stored && stored->width >= min_width && stored->height >= min_height &&
      std::ranges::any_of(monitors,
                          [&](const Rect& monitor) { return reachable_on(*stored, monitor); })) {
    return *stored;
  }
  return default_place(window_work_area);
}

std::optional<Rect> read_place(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto x = whole_number(value, "x");
  const auto y = whole_number(value, "y");
  const auto width = whole_number(value, "width");
  const auto height = whole_number(value, "height");
  // x and y may be negative, as on a monitor left of the origin. A size below the minimum passes
  // here and is refused by choose_place.
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return Rect{.x = *x, .y = *y, .width = *width, .height = *height};
}

nlohmann::ordered_json place_json(const Rect& place) {
  // ordered_json keeps the order of insertion; plain json would sort the keys.
  nlohmann::ordered_json json;
  json["x"] = place.x;
  json["y"] = place.y;
  json["width"] = place.width;
  json["height"] = place.height;
  return json;
}

}  // namespace mirl::strip
