#pragma once

#include <string>
#include <string_view>

namespace mirl {

// Control characters in text from outside (a player, the page) can start a new line or steer a
// terminal: C0 (U+0000 to U+001F), DEL, C1 (U+0080 to U+009F) and the line and paragraph
// separators U+2028 and U+2029. The text is read as UTF-8; bytes that are not valid UTF-8 are
// none of these and stay as they are.

bool has_control_character(std::string_view text);

// The text with each such character replaced by one space.
std::string without_control_characters(std::string_view text);

}  // namespace mirl
