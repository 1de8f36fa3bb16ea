#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirl::media {

// The one text form of a failed platform call: "description (0x0000002A)". The code alone, with
// no parentheses, when the platform gives no description.
std::string error_text(std::string_view message, std::uint32_t code);

// A media call that ran out of time, in the words and code GDBus gives a D-Bus call that did
// (G_IO_ERROR_TIMED_OUT): the same text whether the player was too slow or the call's time was up
// before its turn came.
inline constexpr std::string_view timed_out_text = "Timeout was reached (0x00000018)";

}  // namespace mirl::media
