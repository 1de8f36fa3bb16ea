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

}  // namespace
}  // namespace mirl
