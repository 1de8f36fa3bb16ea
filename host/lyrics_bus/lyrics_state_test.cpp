/*
 * Checks the decoding of the lyrics_state argument, both the resulting state and the exact wording
 * of the errors. Tests take a fresh valid record and alter it, so that a failure can be traced to
 * the altered key. The full error texts are compared, which means that a change of wording in the
 * decoder has to be made here too.
 */
#include "host/lyrics_bus/lyrics_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace mirl::lyrics_bus {
namespace {

using nlohmann::json;

// Built anew on each call, so a test may change its record freely. The JSON library turns a braced
// list into an object when each item is a pair that starts with a string, as here.
json full_record() {
  return json{
      {"currentLine", "Und der Haifisch, der hat Zähne"},
      {"nextLine", "Und die trägt er im Gesicht"},
      {"translation", "And the shark, it has teeth"},
      {"title", "Moritat"},
      {"artist", "Lotte Lenya"},
      {"source", "LRCLIB · LINE SYNC"},
      {"playing", true},
      {"position", 12.5},
  };
}

TEST(LyricsStateDecoding, TakesEveryField) {
  const auto state = decode_lyrics_state(full_record());
  // The streamed message is evaluated only if the assertion fails, so error() is not called on a
  // successful result.
  ASSERT_TRUE(state.ok()) << state.error();
  const LyricsState expected{
      .current_line = "Und der Haifisch, der hat Zähne",
      .next_line = "Und die trägt er im Gesicht",
      .translation = "And the shark, it has teeth",
      .title = "Moritat",
      .artist = "Lotte Lenya",
      .source = "LRCLIB · LINE SYNC",
      .playing = true,
      .position = 12.5,
  };
  EXPECT_EQ(state.value(), expected);
}

TEST(LyricsStateDecoding, KeepsTextsAsSentAndIgnoresOtherKeys) {
  auto record = full_record();
  // The line break, quotes and backslash must arrive unchanged, with nothing trimmed or escaped.
  record["currentLine"] = "line one\nline \"two\" \\ three";
  // An empty text, false and 0 are values in their own right and must not be taken for missing
  // keys.
  record["title"] = "";
  record["playing"] = false;
  record["position"] = 0;
  record["words"] = json::array({1, 2});
  const auto state = decode_lyrics_state(record);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().current_line, "line one\nline \"two\" \\ three");
  EXPECT_EQ(state.value().title, "");
  EXPECT_FALSE(state.value().playing);
  EXPECT_EQ(state.value().position, 0);
}

TEST(LyricsStateDecoding, NamesTheMissingKey) {
  // Just one key is missing at a time, so the order in which the decoder looks them up does not
  // matter here.
  for (const char* key : {"currentLine", "nextLine", "translation", "title", "artist", "source",
                          "playing", "position"}) {
    auto record = full_record();
    record.erase(key);
    const auto state = decode_lyrics_state(record);
    ASSERT_FALSE(state.ok()) << key;
    // The key appears twice: in the common prefix and again at the end of the reason.
    EXPECT_EQ(state.error(), std::string("invalid args `") + key +
                                 "` for command `lyrics_state`: command lyrics_state missing "
                                 "required key " +
                                 key);
  }
}

TEST(LyricsStateDecoding, NamesTheWrongType) {
  struct Case {
    const char* key;
    json value;
    const char* error;
  };
  // A key that is present but null is a type error, not a missing key. Integers and fractions are
  // both called "number" in the messages. The last three positions have the right type and fail
  // the range check instead, so their messages quote the value.
  const Case cases[] = {
      {"currentLine", 5,
       "invalid args `currentLine` for command `lyrics_state`: expected a "
       "string, found number"},
      {"nextLine", nullptr,
       "invalid args `nextLine` for command `lyrics_state`: expected a "
       "string, found null"},
      {"translation", json::array(),
       "invalid args `translation` for command `lyrics_state`: "
       "expected a string, found array"},
      {"title", true,
       "invalid args `title` for command `lyrics_state`: expected a string, "
       "found boolean"},
      {"artist", json::object(),
       "invalid args `artist` for command `lyrics_state`: expected a "
       "string, found object"},
      {"source", 0.5,
       "invalid args `source` for command `lyrics_state`: expected a string, "
       "found number"},
      {"playing", "true",
       "invalid args `playing` for command `lyrics_state`: expected a "
       "boolean, found string"},
      {"playing", 1,
       "invalid args `playing` for command `lyrics_state`: expected a boolean, "
       "found number"},
      {"position", "12.5",
       "invalid args `position` for command `lyrics_state`: expected a "
       "number, found string"},
      {"position", -0.25,
       "invalid args `position` for command `lyrics_state`: expected a finite "
       "number of seconds, 0 or more, found -0.25"},
      {"position", std::numeric_limits<double>::infinity(),
       "invalid args `position` for command `lyrics_state`: expected a finite number of "
       "seconds, 0 or more, found inf"},
      {"position", std::numeric_limits<double>::quiet_NaN(),
       "invalid args `position` for command `lyrics_state`: expected a finite number of "
       "seconds, 0 or more, found nan"},
  };
  for (const auto& [key, value, error] : cases) {
    auto record = full_record();
    record[key] = value;
    const auto state = decode_lyrics_state(record);
    // The JSON library writes infinity and NaN as null, so those two cases look alike in this
    // failure message.
    ASSERT_FALSE(state.ok()) << key << " " << value.dump();
    EXPECT_EQ(state.error(), error);
  }
}

TEST(LyricsStateDecoding, AnArgumentThatIsNoRecordLacksTheFirstKey) {
  // An array around a valid record is not unwrapped, and a string that spells the key does not
  // count as having it. All three report currentLine because it is looked up first.
  for (const auto& args : {json(nullptr), json::array({full_record()}), json("currentLine")}) {
    const auto state = decode_lyrics_state(args);
    ASSERT_FALSE(state.ok()) << args.dump();
    EXPECT_EQ(state.error(),
              "invalid args `currentLine` for command `lyrics_state`: command lyrics_state "
              "missing required key currentLine");
  }
}

TEST(LyricsStateDecoding, AWholeNumberPositionIsSeconds) {
  auto record = full_record();
  // Stored as a JSON integer, which the number check accepts and the decoder converts to 240.0.
  record["position"] = 240;
  const auto state = decode_lyrics_state(record);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().position, 240.0);
}

}  // namespace
}  // namespace mirl::lyrics_bus
