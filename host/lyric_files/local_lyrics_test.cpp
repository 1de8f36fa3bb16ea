/*
 * Pins the JSON answer byte for byte: key order, escaped quotes and line breaks, and letters
 * beyond ASCII left as plain UTF-8.
 */
#include "host/lyric_files/local_lyrics.h"

#include <gtest/gtest.h>

namespace mirl::lyric_files {
namespace {

TEST(LocalLyricsTest, JsonHasExactlyTheFourKeysInOrder) {
  const LocalLyrics lyrics{"sidecar", "My Song.LRC", "lrc", "[00:01.00]Grüße \"quoted\"\n"};
  EXPECT_EQ(to_json(lyrics).dump(), R"({"origin":"sidecar","name":"My Song.LRC","format":"lrc",)"
                                    R"("text":"[00:01.00]Grüße \"quoted\"\n"})");
}

}  // namespace
}  // namespace mirl::lyric_files
