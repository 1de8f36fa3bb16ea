/*
 * Runs session_local_lyrics against a fake track source and lambda finders, so neither a player
 * nor a disk is involved. One test follows the location into the query and the lyrics back out.
 * The other tells an ok but empty answer from a failed lookup.
 */
#include "host/lyric_files/session_lyrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirl::lyric_files {
namespace {

const LocalLyrics found{"sidecar", "Song.lrc", "lrc", "[00:01.00]Hello\n"};

// Answers the track of the session "demo" and fails for "broken"; every other id is gone.
Result<std::optional<media::TrackLocation>> track_of(std::string_view id) {
  if (id == "broken") return Failure{"The name has no owner (0x00000002)"};
  if (id != "demo") return std::optional<media::TrackLocation>{};
  return std::optional<media::TrackLocation>{
      media::TrackLocation{"file:///music/Song.flac", "Artist", "Song"}};
}

TEST(SessionLocalLyricsTest, LooksWhereThePlayerSaysTheTrackLies) {
  // The finder keeps each query it gets, so the test can check what was asked and not just what
  // came back.
  std::vector<LocalLyricsQuery> asked;
  const auto answer =
      session_local_lyrics(track_of, "demo", "/home/user", [&asked](const LocalLyricsQuery& query) {
        asked.push_back(query);
        return std::optional<LocalLyrics>{found};
      });
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), found);
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].url, "file:///music/Song.flac");
  EXPECT_EQ(asked[0].artist, "Artist");
  EXPECT_EQ(asked[0].title, "Song");
  EXPECT_EQ(asked[0].home, "/home/user");
}

TEST(SessionLocalLyricsTest, NothingFoundIsNullAndAGoneOrBrokenPlayerIsItsText) {
  int asked = 0;
  const auto nothing = [&asked](const LocalLyricsQuery& /*query*/) {
    ++asked;
    return std::optional<LocalLyrics>{};
  };
  const auto none = session_local_lyrics(track_of, "demo", "/home/user", nothing);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value(), std::nullopt);
  // The empty track of "gone" turns into the fixed text, while the error of "broken" passes
  // through unchanged.
  for (const auto& [id, text] : {std::pair{"gone", "This player is no longer available."},
                                 std::pair{"broken", "The name has no owner (0x00000002)"}}) {
    const auto answer = session_local_lyrics(track_of, id, "/home/user", nothing);
    ASSERT_FALSE(answer.ok()) << id;
    EXPECT_EQ(answer.error(), text);
  }
  // Only the "demo" call reached the finder; both failures return before it, so the count stays at
  // 1.
  EXPECT_EQ(asked, 1) << "no file may be looked for without the player's word";
}

}  // namespace
}  // namespace mirl::lyric_files
