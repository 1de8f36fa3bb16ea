#include "host/control_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirl {
namespace {

using namespace std::string_literals;

struct Case {
  const char* name;
  std::string text;
  std::string clean;
};

TEST(ControlCharacters, EachBecomesOneSpaceAndNothingElseChanges) {
  const std::vector<Case> cases = {
      {"plain", "Song | Artist", "Song | Artist"},
      {"empty", "", ""},
      {"line feed", "Real\nfake | Injected", "Real fake | Injected"},
      {"carriage return", "a\rb", "a b"},
      {"tab", "a\tb", "a b"},
      {"NUL", "a\0b"s, "a b"},
      {"escape sequence", "\x1B[2Jx", " [2Jx"},
      {"DEL", "a\x7F", "a "},
      {"C1 next line", "a\xC2\x85z", "a z"},
      {"C1 last", "\xC2\x9F", " "},
      {"no-break space stays", "a\xC2\xA0z", "a\xC2\xA0z"},
      {"line separator", "a\xE2\x80\xA8z", "a z"},
      {"paragraph separator", "a\xE2\x80\xA9z", "a z"},
      {"en dash stays", "a\xE2\x80\x93z", "a\xE2\x80\x93z"},
      {"accents and emoji stay", "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5",
       "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5"},
      {"a lone lead byte stays", "\xC2", "\xC2"},
      {"two in a row", "\r\n", "  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_control_characters(c.text), c.clean) << c.name;
    EXPECT_EQ(has_control_character(c.text), c.text != c.clean) << c.name;
  }
}

TEST(FormatCharacters, EveryFormatCharacterIsOneAndItsNeighboursAreNot) {
  struct PointCase {
    char32_t code_point;
    bool format;
  };
  const std::vector<PointCase> cases = {
      {0xAC, false},    {0xAD, true},      {0x61B, false},  {0x61C, true},   {0x200A, false},
      {0x200B, true},   {0x200F, true},    {0x2010, false}, {0x2028, false}, {0x202A, true},
      {0x202E, true},   {0x202F, false},   {0x205F, false}, {0x2060, true},  {0x2064, true},
      {0x2065, false},  {0x2066, true},    {0x2069, true},  {0x206F, true},  {0x2070, false},
      {0xFEFE, false},  {0xFEFF, true},    {0xFFFB, true},  {0xFFFC, false}, {0x1343F, true},
      {0x13440, false}, {0xE0000, false},  {0xE0001, true}, {0xE0020, true}, {0xE007F, true},
      {0xE0080, false}, {0x10FFFF, false}, {'A', false},    {0x0A, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_format_character(c.code_point), c.format)
        << std::hex << static_cast<unsigned long>(c.code_point);
  }
}

TEST(FormatCharacters, EachControlOrFormatCharacterBecomesOneSpace) {
  const std::vector<Case> cases = {
      {"plain", "Song | Artist", "Song | Artist"},
      {"control characters still", "Real\nfake\x1B[2J", "Real fake [2J"},
      {"right-to-left override",
       "abc\xE2\x80\xAE"
       "def",
       "abc def"},
      {"left-to-right embedding and pop",
       "\xE2\x80\xAA"
       "a\xE2\x80\xAC",
       " a "},
      {"isolates U+2066 to U+2069",
       "\xE2\x81\xA6"
       "a\xE2\x81\xA7"
       "b\xE2\x81\xA8"
       "c\xE2\x81\xA9",
       " a b c "},
      {"LRM, RLM and ALM",
       "a\xE2\x80\x8E"
       "b\xE2\x80\x8F"
       "c\xD8\x9C",
       "a b c "},
      {"zero-width space, non-joiner, joiner",
       "a\xE2\x80\x8B"
       "b\xE2\x80\x8C"
       "c\xE2\x80\x8D",
       "a b c "},
      {"word joiner and byte order mark",
       "\xEF\xBB\xBF"
       "a\xE2\x81\xA0"
       "b",
       " a b"},
      {"tag characters", "flag\xF3\xA0\x80\x81\xF3\xA0\x81\x81\xF3\xA0\x81\xBF", "flag   "},
      {"soft hyphen",
       "hy\xC2\xAD"
       "phen",
       "hy phen"},
      {"visible neighbours stay",
       "a\xE2\x80\x90"
       "b\xE2\x80\xAF"
       "c",
       "a\xE2\x80\x90"
       "b\xE2\x80\xAF"
       "c"},
      {"Arabic letters stay", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
       "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
      {"accents and emoji stay", "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5",
       "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5"},
      // Not well-formed UTF-8, so no character at all: the bytes stay as they are.
      {"overlong zero-width space stays", "\xF0\x82\x80\x8B", "\xF0\x82\x80\x8B"},
      {"cut-off override stays", "a\xE2\x80", "a\xE2\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_control_or_format_characters(c.text), c.clean) << c.name;
  }
}

}  // namespace
}  // namespace mirl
