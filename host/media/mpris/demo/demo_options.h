#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

namespace mirl::demo {

struct Capabilities {
  bool can_play = true;
  bool can_pause = true;
  bool can_go_next = true;
  bool can_go_previous = true;
  bool can_control = true;
  bool can_seek = true;
};

// What the demo player starts with; every field can be changed later through its control
// interface.
struct DemoOptions {
  std::string name = "demo";
  std::optional<std::string> title;
  std::vector<std::string> artists;
  std::optional<std::string> album;
  std::optional<std::int64_t> length_us;
  std::int64_t position_us = 0;
  std::string status = "Playing";
  double rate = 1;
  std::optional<std::string> art_url;
  // The track's own URL, such as file:///music/Song.flac, reported as xesam:url.
  std::optional<std::string> url;
  // Empty: the metadata holds no mpris:trackid, as with players that have no track ids.
  std::string track_id = "/com/mirl/DemoPlayer/track/1";
  Capabilities capabilities;
  unsigned delay_ms = 0;
};

// Reads "--option VALUE" or "--option=VALUE" pairs; answers the text of the first mistake.
Result<DemoOptions> parse_demo_options(const std::vector<std::string>& args);

extern const char* const demo_usage;

}  // namespace mirl::demo
