#include "host/control_characters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace mirl {
namespace {

unsigned byte_at(std::string_view text, std::size_t index) {
  return index < text.size() ? static_cast<unsigned char>(text[index]) : 0U;
}

// How many bytes the control character at `at` takes; 0 when none starts there.
std::size_t control_length(std::string_view text, std::size_t at) {
  const unsigned lead = byte_at(text, at);
  if (lead < 0x20 || lead == 0x7F) return 1;
  if (lead == 0xC2 && byte_at(text, at + 1) >= 0x80 && byte_at(text, at + 1) <= 0x9F) return 2;
  if (lead == 0xE2 && byte_at(text, at + 1) == 0x80 &&
      (byte_at(text, at + 2) == 0xA8 || byte_at(text, at + 2) == 0xA9)) {
    return 3;
  }
  return 0;
}

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;  // 0 when no well-formed UTF-8 sequence starts here
};

// The code point whose well-formed UTF-8 sequence starts at `at`. Overlong forms, surrogates and
// values past U+10FFFF are not well formed, so a format character cannot hide in one.
CodePoint code_point_at(std::string_view text, std::size_t at) {
  const unsigned lead = byte_at(text, at);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1FU, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0FU, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07U, smallest = 0x10000;
  } else {
    return {};
  }
  for (std::size_t next = 1; next < length; ++next) {
    const unsigned continuation = byte_at(text, at + next);
    if ((continuation & 0xC0U) != 0x80U) return {};
    value = (value << 6U) | (continuation & 0x3FU);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

// How many bytes the control or format character at `at` takes; 0 when none starts there.
std::size_t control_or_format_length(std::string_view text, std::size_t at) {
  if (const std::size_t length = control_length(text, at); length > 0) return length;
  const CodePoint point = code_point_at(text, at);
  return point.length > 0 && is_format_character(point.value) ? point.length : 0;
}

template <typename Length>
std::string with_spaces_for(std::string_view text, Length length_at) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = length_at(text, at); length > 0) {
      clean.push_back(' ');
      at += length;
    } else {
      clean.push_back(text[at]);
      ++at;
    }
  }
  return clean;
}

// Every range of category Cf, first and last code point, in order.
constexpr std::array<std::pair<char32_t, char32_t>, 21> format_ranges = {{
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

}  // namespace

bool has_control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (control_length(text, at) > 0) return true;
  }
  return false;
}

std::string without_control_characters(std::string_view text) {
  return with_spaces_for(text, control_length);
}

bool is_format_character(char32_t code_point) {
  const auto after = std::ranges::upper_bound(format_ranges, code_point, {},
                                              [](const auto& range) { return range.first; });
  return after != format_ranges.begin() && code_point <= std::prev(after)->second;
}

std::string without_control_or_format_characters(std::string_view text) {
  return with_spaces_for(text, control_or_format_length);
}

}  // namespace mirl
