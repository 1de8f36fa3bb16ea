/*
 * Checks the plain line, tooltip, class and JSON line as pure functions of a hand-built state,
 * with no bus or window process. One helper builds a playing track, and each table varies the part
 * under test. The JSON is compared both as exact text and after parsing, so its spelling and its
 * meaning are each held.
 */
#include "host/lyrics_bus/follow_lines.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace mirl::lyrics_bus {
namespace {

// The next line, translation, source and position are filled in although no output shows them, so
// a leak into a line would break the exact comparisons.
FollowedLyrics window_showing(std::string line, std::string title = "Song",
                              std::string artist = "Artist", bool playing = true) {
  return {.window = true,
          .state = {.current_line = std::move(line),
                    .next_line = "next",
                    .translation = "translated",
                    .title = std::move(title),
                    .artist = std::move(artist),
                    .source = "LRCLIB · LINE SYNC",
                    .playing = playing,
                    .position = 3}};
}

struct LineCase {
  const char* name;
  std::string line;
  std::string text;  // the plain line
  std::string json;  // the JSON line's "text" member as written
};

// Each control character becomes its own space, so "\r\n" gives two. Of an escape sequence only
// the escape byte is replaced: "\x1b[2J" leaves " [2J". The NUL row passes the length 3, because
// building the string from the bare literal would stop at "a".
const LineCase line_cases[] = {
    {"ascii", "Hello world", "Hello world", R"("Hello world")"},
    {"quotes and backslashes", R"(She said "no" \ twice)", R"(She said "no" \ twice)",
     R"("She said \"no\" \\ twice")"},
    {"non-ascii", "Zähne · 歌 · 🎵", "Zähne · 歌 · 🎵", R"("Zähne · 歌 · 🎵")"},
    {"empty", "", "", R"("")"},
    {"line feed", "first\nsecond", "first second", R"("first second")"},
    {"carriage return and line feed", "first\r\nsecond", "first  second", R"("first  second")"},
    {"tab, escape and delete", "a\tb\x1b[2Jc\x7f", "a b [2Jc ", R"("a b [2Jc ")"},
    {"line separator and C1 next line", "a\u2028b\u0085c", "a b c", R"("a b c")"},
    {"NUL", std::string("a\0b", 3), "a b", R"("a b")"},
};

TEST(FollowLines, ThePlainLineIsTheCurrentLineOnOneLine) {
  for (const auto& [name, line, text, json] : line_cases) {
    EXPECT_EQ(follow_text_line(window_showing(line)), text) << name;
  }
}

TEST(FollowLines, TheJsonLineCarriesTheSameTextEscaped) {
  for (const auto& [name, line, text, json] : line_cases) {
    const auto printed = follow_json_line(window_showing(line));
    // Comparing the whole string also fixes member order and spacing, which parsing would not
    // notice.
    EXPECT_EQ(printed, R"({"text":)" + json + R"(,"tooltip":"Song · Artist","class":"playing"})")
        << name;
    EXPECT_EQ(printed.find('\n'), std::string::npos) << name;
    // The last argument turns exceptions off, so a bad line comes back as a discarded value and
    // fails under its case name.
    const auto parsed = nlohmann::json::parse(printed, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << name;
    EXPECT_EQ(parsed["text"], text) << name;
  }
}

TEST(FollowLines, WithoutAWindowEverythingIsEmptyAndIdle) {
  // The state keeps its line, title and artist here, so only the window flag can empty the output.
  FollowedLyrics gone = window_showing("a line that stayed behind");
  gone.window = false;
  EXPECT_EQ(follow_text_line(gone), "");
  EXPECT_EQ(follow_json_line(gone), R"({"text":"","tooltip":"","class":"idle"})");
  EXPECT_EQ(follow_json_line(FollowedLyrics{}), R"({"text":"","tooltip":"","class":"idle"})");
}

TEST(FollowLines, TheTooltipNamesWhatIsKnownOfTheTrack) {
  struct Case {
    std::string title;
    std::string artist;
    std::string tooltip;
  };
  // Quotes stay bare in the tooltip, since escaping happens only when the JSON is written.
  const Case cases[] = {
      {"Song", "Artist", "Song · Artist"},
      {"Song", "", "Song"},
      {"", "Artist", "Artist"},
      {"", "", ""},
      {"Two\nlines", "A \"quoted\"\tname", "Two lines · A \"quoted\" name"},
  };
  for (const auto& [title, artist, tooltip] : cases) {
    EXPECT_EQ(follow_tooltip(window_showing("line", title, artist)), tooltip)
        << title << " / " << artist;
  }
}

TEST(FollowLines, TheClassTellsPlayingPausedOrIdle) {
  struct Case {
    const char* name;
    FollowedLyrics lyrics;
    const char* css_class;
  };
  FollowedLyrics no_window = window_showing("line");
  no_window.window = false;
  // The class depends on the track, not on the lyric line: an empty line with a title alone still
  // counts as playing, while the playing flag without title or artist gives "idle".
  const Case cases[] = {
      {"playing", window_showing("line", "Song", "Artist", true), "playing"},
      {"paused", window_showing("line", "Song", "Artist", false), "paused"},
      {"title alone, playing", window_showing("", "Song", "", true), "playing"},
      {"artist alone, paused", window_showing("", "", "Artist", false), "paused"},
      {"no track, though playing", window_showing("", "", "", true), "idle"},
      {"no window", no_window, "idle"},
  };
  for (const auto& [name, lyrics, css_class] : cases) {
    EXPECT_EQ(follow_class(lyrics), css_class) << name;
    const auto parsed = nlohmann::json::parse(follow_json_line(lyrics));
    EXPECT_EQ(parsed["class"], css_class) << name;
  }
}

TEST(FollowLines, TextThatIsNotUtf8StillGivesAJsonLine) {
  // "\xff" cannot occur in UTF-8, and "\xc3" opens a two-byte character that the following space
  // does not complete. Each becomes one U+FFFD, and the text around it survives.
  const auto printed = follow_json_line(window_showing("bad \xff byte", "T\xc3", "A"));
  const auto parsed = nlohmann::json::parse(printed, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << printed;
  EXPECT_EQ(parsed["text"], "bad \uFFFD byte");
  EXPECT_EQ(parsed["tooltip"], "T\uFFFD · A");
}

}  // namespace
}  // namespace mirl::lyrics_bus
