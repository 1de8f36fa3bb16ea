#include "host/media/error_text.h"

#include <array>
#include <cstdio>

namespace mirl::media {

std::string error_text(std::string_view message, std::uint32_t code) {
  std::array<char, 11> hex{};  // "0x" and eight digits
  std::snprintf(hex.data(), hex.size(), "0x%08X", code);
  // Platform descriptions often end in a line break meant for a console.
  const auto last = message.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos) return hex.data();
  std::string text(message.substr(0, last + 1));
  text.append(" (").append(hex.data()).append(")");
  return text;
}

}  // namespace mirl::media
