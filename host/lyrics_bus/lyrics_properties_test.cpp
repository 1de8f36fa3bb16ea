/*
 * Checks the conversion between LyricsState and the bus dictionary in both directions, on values
 * built in memory without a bus connection. The tests share one sample state and work on copies of
 * it, so each expectation can be read as the sample plus the change made in the test. Besides the
 * round trip they pin down the property names and types, which changes are announced, and what
 * happens to bytes or entries that do not fit.
 */
#include "host/lyrics_bus/lyrics_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirl::lyrics_bus {
namespace {

// Each field differs from its default and the texts differ from each other, so a lost or swapped
// field makes a comparison fail. 42.25 is exact in binary, which allows comparing it with plain
// equality.
const LyricsState sung{
    .current_line = "Now",
    .next_line = "Then",
    .translation = "Jetzt",
    .title = "Song",
    .artist = "Artist",
    .source = "LRCLIB · LINE SYNC",
    .playing = true,
    .position = 42.25,
};

TEST(LyricsProperties, GetAllCarriesEveryPropertyWithItsType) {
  const auto all = lyrics_properties(sung);
  ASSERT_TRUE(g_variant_is_of_type(all.get(), G_VARIANT_TYPE_VARDICT));
  // Six texts plus Playing and Position. The count catches an extra property, which the lookups
  // below would not notice.
  EXPECT_EQ(g_variant_n_children(all.get()), 8U);
  for (const auto& [name, type] : std::vector<std::pair<const char*, const char*>>{
           {"CurrentLine", "s"},
           {"NextLine", "s"},
           {"Translation", "s"},
           {"Title", "s"},
           {"Artist", "s"},
           {"Source", "s"},
           {"Playing", "b"},
           {"Position", "d"},
       }) {
    // The lookup answers null for a wrong type as well as for an absent key, so one check covers
    // both.
    const VariantPtr value(g_variant_lookup_value(all.get(), name, G_VARIANT_TYPE(type)));
    EXPECT_TRUE(value) << name;
  }
}

TEST(LyricsProperties, ReadingThemBackGivesTheSameState) {
  LyricsState read;
  // The temporary dictionary lives until the end of this statement, so the raw pointer stays valid
  // for the whole call.
  apply_lyrics_properties(read, lyrics_properties(sung).get());
  EXPECT_EQ(read, sung);
}

TEST(LyricsProperties, OneByNameAndNoneForAnUnknownName) {
  const auto line = lyrics_property(sung, "CurrentLine");
  ASSERT_TRUE(line);
  EXPECT_STREQ(g_variant_get_string(line.get(), nullptr), "Now");
  const auto position = lyrics_property(sung, "Position");
  ASSERT_TRUE(position);
  EXPECT_EQ(g_variant_get_double(position.get()), 42.25);
  EXPECT_FALSE(lyrics_property(sung, "Lyrics"));
  // Bus names are case-sensitive; this spelling is the key in the page's command, not the
  // property.
  EXPECT_FALSE(lyrics_property(sung, "currentLine"));
}

TEST(LyricsProperties, OnlyChangesOtherThanThePositionAreSignalled) {
  struct Case {
    const char* name;
    void (*change)(LyricsState&);
    std::vector<std::string> signalled;
  };
  // The expected names must stand in the order signalled_changes produces, texts in table order
  // and then Playing, because the vectors are compared element by element.
  const Case cases[] = {
      {"nothing", [](LyricsState&) {}, {}},
      {"position", [](LyricsState& state) { state.position = 43; }, {}},
      {"line", [](LyricsState& state) { state.current_line = "Later"; }, {"CurrentLine"}},
      {"line and position",
       [](LyricsState& state) {
         state.current_line = "Later";
         state.next_line = "Much later";
         state.position = 50;
       },
       {"CurrentLine", "NextLine"}},
      {"translation", [](LyricsState& state) { state.translation = ""; }, {"Translation"}},
      {"pause", [](LyricsState& state) { state.playing = false; }, {"Playing"}},
      {"source", [](LyricsState& state) { state.source = "LRCLIB · WORD TIMINGS"; }, {"Source"}},
      {"track",
       [](LyricsState& state) {
         // The reset empties the next line, translation and source too, so all six texts differ
         // from the sample. Playing is set back to true and so is not listed, and the position's
         // fall from 42.25 to 0 goes unannounced.
         state = LyricsState{};
         state.title = "Other";
         state.artist = "Someone";
         state.playing = true;
       },
       {"CurrentLine", "NextLine", "Translation", "Title", "Artist", "Source"}},
  };
  for (const auto& [name, change, signalled] : cases) {
    LyricsState after = sung;
    change(after);
    EXPECT_EQ(signalled_changes(sung, after), signalled) << name;
  }
}

TEST(LyricsProperties, ASignalCarriesOnlyTheNamedProperties) {
  const auto some = some_lyrics_properties(sung, {"CurrentLine", "Playing"});
  EXPECT_EQ(g_variant_n_children(some.get()), 2U);
  gboolean playing = FALSE;
  EXPECT_TRUE(g_variant_lookup(some.get(), "Playing", "b", &playing));
  EXPECT_TRUE(playing);
  // With no type given the lookup accepts a value of any type, so null here means that the key
  // itself is absent.
  EXPECT_FALSE(g_variant_lookup_value(some.get(), "Position", nullptr));
}

TEST(LyricsProperties, TextsTheBusCannotCarryGetTheReplacementCharacter) {
  LyricsState raw = sung;
  // The length is needed to keep the NUL; without it the string would end after "a".
  raw.current_line = std::string("a\0b", 3);
  raw.title = "bad \xff byte";
  // These are the first two bytes of a three-byte UTF-8 sequence whose last byte is missing.
  raw.artist = "cut \xe2\x82";
  const auto ready = bus_ready(raw);
  EXPECT_EQ(ready.current_line, "a\uFFFDb");
  EXPECT_EQ(ready.title, "bad \uFFFD byte");
  EXPECT_EQ(ready.artist, "cut \uFFFD\uFFFD");  // one for each byte
  EXPECT_EQ(ready.next_line, sung.next_line);
  EXPECT_EQ(ready.position, sung.position);
  // The same holds for a property read straight from a state.
  const auto title = lyrics_property(raw, "Title");
  EXPECT_STREQ(g_variant_get_string(title.get(), nullptr), "bad \uFFFD byte");
}

TEST(LyricsProperties, MistypedOrUnknownEntriesAreLeftAlone) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  // The first three entries have known names but the wrong types, and the fourth has an unknown
  // name. The integer 7 is not converted to a double, so the position stays 42.25.
  g_variant_builder_add(&builder, "{sv}", "CurrentLine", g_variant_new_int32(5));
  g_variant_builder_add(&builder, "{sv}", "Playing", g_variant_new_string("no"));
  g_variant_builder_add(&builder, "{sv}", "Position", g_variant_new_int64(7));
  g_variant_builder_add(&builder, "{sv}", "Lyrics", g_variant_new_string("all of them"));
  // A good entry after the bad ones shows that they do not stop the rest from being applied.
  g_variant_builder_add(&builder, "{sv}", "NextLine", g_variant_new_string("Soon"));
  const auto changes = own_variant(g_variant_builder_end(&builder));
  LyricsState state = sung;
  apply_lyrics_properties(state, changes.get());
  LyricsState expected = sung;
  expected.next_line = "Soon";
  EXPECT_EQ(state, expected);
}

}  // namespace
}  // namespace mirl::lyrics_bus
