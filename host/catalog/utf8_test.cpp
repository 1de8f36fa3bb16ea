#include "host/catalog/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace mirl::catalog {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8Test, AcceptsWellFormedTextAndRefusesEverythingElse) {
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii with NUL", std::string("a\0b", 3), true},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x99\xAA \xF0\x9F\x8E\xB5", true},
      {"highest code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates U+D7FF", "\xED\x9F\xBF", true},
      {"lone continuation byte", "\x80", false},
      {"overlong two-byte slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"invalid lead byte FF", "ab\xFF", false},
      {"sequence cut short at the end", "ok \xE2\x99", false},
      {"sequence interrupted by ASCII", "\xE2\x99z", false},
  };
  for (const Utf8Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(is_valid_utf8(test_case.bytes), test_case.valid);
  }
}

}  // namespace
}  // namespace mirl::catalog
