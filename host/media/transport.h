#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

namespace mirl::media {

// Asks the first session whose id matches to "toggle", go to the "previous" or the "next"
// track; answers whether the player accepted.
Result<bool> media_control(std::string_view id, std::string_view action);

// The artwork of the session's current track as a data URL, or nothing when the track is no
// longer the one named or it has no usable picture.
Result<std::optional<std::string>> media_artwork(std::string_view id, std::string_view title,
                                                 std::string_view artist, std::string_view album);

}  // namespace mirl::media
