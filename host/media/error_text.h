#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirl::media {

// The one text form of a failed platform call: "description (0x0000002A)". The code alone, with
// no parentheses, when the platform gives no description.
std::string error_text(std::string_view message, std::uint32_t code);

}  // namespace mirl::media
