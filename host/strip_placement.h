#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace mirl::strip {

// A rectangle on the screen, in the window manager's pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

inline constexpr int default_width = 960;
inline constexpr int default_height = 120;
// How far above the bottom of the monitor's work area the strip opens.
inline constexpr int bottom_margin = 48;
// The smallest strip a user can still read and grab.
inline constexpr int min_width = 320;
inline constexpr int min_height = 60;
// How much of a stored place must lie on a monitor for the user to reach and move it.
inline constexpr int reachable_overlap = 32;

// The place a strip opens at by default: 960 × 120 (narrower on a narrower monitor), centred at
// the bottom of the work area of the monitor the window is on.
Rect default_place(const Rect& work_area);

// Where the strip opens: the stored place when it still lies on one of the monitors and has a
// usable size, else the default on the window's monitor.
Rect choose_place(const std::optional<Rect>& stored, const std::vector<Rect>& monitors,
                  const Rect& window_work_area);

// A stored place as the page sends it, {"x", "y", "width", "height"} in whole pixels; anything
// else (null, a missing or broken field, an absurd size) reads as no place, so the default
// serves and a damaged setting never keeps the strip from opening.
std::optional<Rect> read_place(const nlohmann::json& value);

// {"x", "y", "width", "height"} in that order.
nlohmann::ordered_json place_json(const Rect& place);

}  // namespace mirl::strip
