/*
 * Finds control characters in UTF-8 text, either to report that one is present or to replace each
 * with a single space. Both public functions rely on one matcher, which also counts U+0080 to
 * U+009F, U+2028 and U+2029.
 */
#include "host/control_characters.h"

#include <cstddef>

namespace mirl {
namespace {

// How many bytes the control character at `at` takes; 0 when none starts there.
std::size_t control_length(std::string_view text, std::size_t at) {
  // Reads 0 past the end, which matches no continuation byte below, so a sequence cut short is not
  // counted.
  const auto byte = [&text](std::size_t index) {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0U;
  };
  const unsigned lead = byte(at);
  if (lead < 0x20 || lead == 0x7F) return 1;
  if (lead == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) return 2;
  if (lead == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) {
    return 3;
  }
  return 0;
}

}  // namespace

bool has_control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (control_length(text, at) > 0) return true;
  }
  return false;
}

std::string without_control_characters(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = control_length(text, at); length > 0) {
      clean.push_back(' ');
      // Skips the whole sequence, so C2 85 becomes one space and leaves no stray byte.
      at += length;
    } else {
      clean.push_back(text[at]);
      ++at;
    }
  }
  return clean;
}

}  // namespace mirl
