/*
 * Checks the LRC writer, the time-tag detector and the byte decoder against tables of input and
 * expected output. One test feeds the writer's output to the detector, so the two must agree on
 * the form of a tag.
 */
#include "host/lyric_files/lyric_texts.h"

#include <gtest/gtest.h>

namespace mirl::lyric_files {
namespace {

TEST(LyricTextsTest, TimedTextsBecomeLrcLinesInOrderOfTime) {
  // The two entries at 62,345 show that ties keep their order, 3,599,999 that fractions are cut,
  // and 6,000,000 that minutes go beyond two digits.
  const std::vector<TimedText> entries = {{62'345, "Second line"},
                                          {0, "First line"},
                                          {62'345, "Same time, later entry"},
                                          {3'599'999, "\nLast\r\nline\n"},
                                          {6'000'000, "Past an hour"}};
  EXPECT_EQ(timed_texts_to_lrc(entries),
            "[00:00.00]First line\n"
            "[01:02.34]Second line\n"
            "[01:02.34]Same time, later entry\n"
            "[59:59.99]Last  line\n"
            "[100:00.00]Past an hour\n");
  EXPECT_EQ(timed_texts_to_lrc({}), "");
}

TEST(LyricTextsTest, TheLinesMadeFromTimedTextsAreLrc) {
  EXPECT_TRUE(is_lrc_text(timed_texts_to_lrc({{1000, "One"}})));
}

TEST(LyricTextsTest, LrcIsAnyLineStartingWithATimeTag) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"[00:01.00]Hello", true},
      {"[ar:Artist]\n[ti:Song]\n[00:01]Hello", true},
      {"Intro\n  [12:34.5]Hello", true},
      {"\xEF\xBB\xBF[00:01.123]Hello", true},
      {"[0:01:12]Hello", true},
      {"[123:59]Hello", true},
      {"Plain words\nand more", false},
      {"[ar:Artist]\n[ti:Song]", false},
      {"Hello [00:01.00]", false},
      {"[00:1.00]Hello", false},
      {"[00:01.1234]Hello", false},
      {"[00:01.]Hello", false},
      {"[:01.00]Hello", false},
      {"[00:01", false},
      {"", false}};
  for (const auto& [text, lrc] : cases) EXPECT_EQ(is_lrc_text(text), lrc) << text;
}

TEST(LyricTextsTest, BytesBecomeUtf8Text) {
  // The UTF-16 strings give their length because they contain NULs, which would otherwise end them
  // early. The "b" stands in a literal of its own, since it would be read as another hex digit of
  // the escape before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[00:01.00]Grüße", "[00:01.00]Grüße"},
      {"\xEF\xBB\xBF[00:01.00]Hi", "[00:01.00]Hi"},
      {std::string("\xFF\xFE[\0H\0\xFC\0", 8), "[H\xC3\xBC"},
      {std::string("\xFE\xFF\0[\0H\0\xFC", 8), "[H\xC3\xBC"},
      {"Caf\xE9", "Caf\xEF\xBF\xBD"},
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"", ""}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(lyric_bytes_to_text(bytes), text) << bytes;
}

TEST(LyricTextsTest, Utf16ThatDoesNotConvertIsNoText) {
  // 00 D8 is the unit 0xD800 in little-endian order, a high surrogate with no partner. The next
  // case ends after half a unit.
  EXPECT_EQ(lyric_bytes_to_text(std::string("\xFF\xFE\x00\xD8", 4)), std::nullopt);
  EXPECT_EQ(lyric_bytes_to_text(std::string("\xFF\xFE[", 3)), std::nullopt);
}

}  // namespace
}  // namespace mirl::lyric_files
