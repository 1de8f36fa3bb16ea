#include "host/media/error_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mirl::media {
namespace {

struct ErrorTextCase {
  const char* message;
  std::uint32_t code;
  const char* expected;
};

class ErrorTextTest : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, WritesTheDescriptionThenTheCodeInTenCharacters) {
  EXPECT_EQ(error_text(GetParam().message, GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTextTest,
    testing::Values(
        ErrorTextCase{"Access is denied.", 0x80070005U, "Access is denied. (0x80070005)"},
        ErrorTextCase{"Element not found.\r\n", 0x80070490U, "Element not found. (0x80070490)"},
        ErrorTextCase{"Timeout was reached \t\n", 24, "Timeout was reached (0x00000018)"},
        ErrorTextCase{"two\nlines\n", 1, "two\nlines (0x00000001)"},
        ErrorTextCase{"  leading kept", 0xabcdefU, "  leading kept (0x00ABCDEF)"},
        ErrorTextCase{"", 0x8000000EU, "0x8000000E"}, ErrorTextCase{" \r\n", 0, "0x00000000"},
        ErrorTextCase{"negative", static_cast<std::uint32_t>(-1), "negative (0xFFFFFFFF)"}));

// A call whose time ran out before the player was asked says what one cut short by GDBus says.
TEST(ErrorTextTest, TheTimeOutIsTheTextOfACallThatRanOutOfTime) {
  EXPECT_EQ(timed_out_text, error_text("Timeout was reached", 24));
}

}  // namespace
}  // namespace mirl::media
