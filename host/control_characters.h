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

// Format characters (Unicode's category Cf, as of Unicode 15.1) draw nothing themselves but can
// hide text or reorder what a terminal shows: bidirectional overrides and isolates, the marks
// LRM, RLM and ALM, zero-width spaces and joiners, the byte order mark, tag characters.
bool is_format_character(char32_t code_point);

// The text with each control or format character replaced by one space: a line a terminal shows
// as it reads, in its own order and on its own line.
std::string without_control_or_format_characters(std::string_view text);

}  // namespace mirl
