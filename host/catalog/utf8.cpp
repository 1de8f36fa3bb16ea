#include "host/catalog/utf8.h"

#include <cstddef>
#include <cstdint>

namespace mirl::catalog {

namespace {

struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;

  [[nodiscard]] bool holds(std::uint8_t byte) const { return byte >= low && byte <= high; }
};

constexpr ByteRange continuation{0x80, 0xBF};

// The allowed range of the second byte after a lead byte, which is what rules out overlong
// forms, surrogates and code points above U+10FFFF; the bytes after it are plain continuations.
struct Sequence {
  std::size_t length;
  ByteRange second;
};

constexpr Sequence invalid_sequence{0, {0, 0}};

Sequence sequence_for(std::uint8_t lead) {
  if (lead <= 0x7F) return {1, {0, 0}};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, continuation};
  if (lead == 0xE0) return {3, {0xA0, 0xBF}};
  if (lead == 0xED) return {3, {0x80, 0x9F}};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, continuation};
  if (lead == 0xF0) return {4, {0x90, 0xBF}};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, continuation};
  if (lead == 0xF4) return {4, {0x80, 0x8F}};
  return invalid_sequence;
}

bool is_valid_sequence(std::string_view text, std::size_t start, const Sequence& sequence) {
  if (sequence.length == 0 || text.size() - start < sequence.length) return false;
  if (sequence.length == 1) return true;
  if (!sequence.second.holds(static_cast<std::uint8_t>(text[start + 1]))) return false;
  for (std::size_t index = start + 2; index < start + sequence.length; ++index) {
    if (!continuation.holds(static_cast<std::uint8_t>(text[index]))) return false;
  }
  return true;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const Sequence sequence = sequence_for(static_cast<std::uint8_t>(text[position]));
    if (!is_valid_sequence(text, position, sequence)) return false;
    position += sequence.length;
  }
  return true;
}

}  // namespace mirl::catalog
