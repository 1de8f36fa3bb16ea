/*
 * Checks the choice and order of lyric file names on plain lists, so no files are needed. The
 * lists mix names that should match with near misses, and ElementsAre compares the whole result in
 * order, so an extra name fails a test as surely as a missing one.
 */
#include "host/lyric_files/lyric_candidates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mirl::lyric_files {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only what follows the last dot decides, so "Song.lrc.bak" is no lyric file. A bare "lrc" has no
// dot and "Song." has nothing after it.
TEST(LyricCandidatesTest, FormatsComeFromTheExtensionInAnyCase) {
  const std::vector<std::pair<std::string, std::optional<LyricFormat>>> cases = {
      {"Song.lrc", LyricFormat::lrc},
      {"Song.LRC", LyricFormat::lrc},
      {"Song.ttml", LyricFormat::ttml},
      {"Song.Ttml", LyricFormat::ttml},
      {"Song.yaml", LyricFormat::lyricsfile},
      {"a.b.YAML", LyricFormat::lyricsfile},
      {"Song.txt", std::nullopt},
      {"Song.yml", std::nullopt},
      {"Song.lrc.bak", std::nullopt},
      {"lrc", std::nullopt},
      {"Song.", std::nullopt}};
  for (const auto& [name, format] : cases) EXPECT_EQ(lyric_file_format(name), format) << name;
  EXPECT_EQ(format_name(LyricFormat::lrc), "lrc");
  EXPECT_EQ(format_name(LyricFormat::ttml), "ttml");
  EXPECT_EQ(format_name(LyricFormat::lyricsfile), "lyricsfile");
  EXPECT_EQ(format_name(LyricFormat::text), "text");
}

// The ranks come out as {0,0}, {0,1}, {1,0}, {1,1} and {2,0}. "Song.flac.lrc" is left out because
// its stem is "Song.flac" and not "Song".
TEST(LyricCandidatesTest, SidecarsShareTheTracksNameWithoutCaseAndComeByExtension) {
  const std::vector<std::string> folder = {"Song.yaml",     "song.LRC", "Song.ttml",  "Song.lrc",
                                           "Song.flac",     "Song.txt", "Song 2.lrc", "Son.lrc",
                                           "Song.flac.lrc", "SONG.TTML"};
  EXPECT_THAT(sidecar_names("Song.flac", folder),
              ElementsAre("Song.lrc", "song.LRC", "Song.ttml", "SONG.TTML", "Song.yaml"));
}

// Case and the way an accent is stored make no difference, but the accent itself does, so
// "Oludeniz Cay.lrc" is no sidecar of this track.
TEST(LyricCandidatesTest, SidecarNamesWithBlanksAndLettersBeyondAscii) {
  // The same name with its accents as separate marks, as some systems write names.
  const std::string decomposed = "O\u0308lu\u0308deniz C\u0327ay.yaml";
  const std::vector<std::string> folder = {"Ölüdeniz Çay.LRC", "ÖLÜDENIZ ÇAY.ttml", decomposed,
                                           "Oludeniz Cay.lrc", "My Song.lrc"};
  // The decomposed name matches once composed, although its raw bytes differ from the track's.
  EXPECT_THAT(sidecar_names("Ölüdeniz Çay.mp3", folder),
              ElementsAre("Ölüdeniz Çay.LRC", "ÖLÜDENIZ ÇAY.ttml", decomposed));
  EXPECT_THAT(sidecar_names("My Song.ogg", folder), ElementsAre("My Song.lrc"));
  EXPECT_THAT(sidecar_names("Nothing.ogg", folder), IsEmpty());
}

// A name without a dot is all stem, so "Song" still finds "Song.lrc". In the second case the track
// is skipped by its exact name, and the same name in other letters remains.
TEST(LyricCandidatesTest, ATrackWithoutExtensionAndTheTrackItselfAreNoSidecars) {
  EXPECT_THAT(sidecar_names("Song", {"Song.lrc", "Song"}), ElementsAre("Song.lrc"));
  EXPECT_THAT(sidecar_names("Song.lrc", {"Song.lrc", "Song.LRC"}), ElementsAre("Song.LRC"));
}

// Two names share the best rank, and "Artist feat." precedes "artist" because capital A has the
// lower byte value. "Song.ttml" is missing from the answer, as a title alone counts only with
// .lrc. A live version is another song.
TEST(LyricCandidatesTest, LyricFolderNamesByArtistAndTitleThenTitleAlone) {
  const std::vector<std::string> folder = {"Song.lrc",
                                           "Artist - Song.yaml",
                                           "artist - song (Official Video).LRC",
                                           "Artist - Song.ttml",
                                           "Song.ttml",
                                           "Other - Song.lrc",
                                           "Artist - Song (Live).lrc",
                                           "Artist feat. Guest - Song.lrc",
                                           "Artist - Other.lrc",
                                           "Artist - Song.txt"};
  EXPECT_THAT(lyric_folder_names("Artist", "Song", folder),
              ElementsAre("Artist feat. Guest - Song.lrc", "artist - song (Official Video).LRC",
                          "Artist - Song.ttml", "Artist - Song.yaml", "Song.lrc"));
}

// Accents, case, "- Topic" and "(Official Music Video)" are ignored in the comparison. "(Live)" is
// not, so the studio file does not answer for it.
TEST(LyricCandidatesTest, LyricFolderMatchesDecoratedAndAccentedPlayerNames) {
  const std::vector<std::string> folder = {"Beyonce - Halo.lrc", "Sigur Ros - Hoppipolla.ttml"};
  EXPECT_THAT(lyric_folder_names("Beyoncé - Topic", "Halo (Official Music Video)", folder),
              ElementsAre("Beyonce - Halo.lrc"));
  EXPECT_THAT(lyric_folder_names("SIGUR RÓS", "Hoppípolla", folder),
              ElementsAre("Sigur Ros - Hoppipolla.ttml"));
  EXPECT_THAT(lyric_folder_names("Beyoncé", "Halo (Live)", folder), IsEmpty());
}

// The same file splits after "Jay" or after "Jay - Z", depending on the artist asked for. With the
// title "Song" no border fits, because "- Part 2" is left over.
TEST(LyricCandidatesTest, ArtistsAndTitlesThatHoldTheSeparatorThemselves) {
  const std::vector<std::string> folder = {"Jay - Z - Song - Part 2.lrc"};
  EXPECT_THAT(lyric_folder_names("Jay - Z", "Song - Part 2", folder), ElementsAre(folder[0]));
  EXPECT_THAT(lyric_folder_names("Jay", "Z - Song - Part 2", folder), ElementsAre(folder[0]));
  EXPECT_THAT(lyric_folder_names("Jay - Z", "Song", folder), IsEmpty());
}

// An empty artist does not act as a wildcard, so "Artist - Song.lrc" stays out.
TEST(LyricCandidatesTest, WithoutAnArtistOnlyTheTitleAloneCounts) {
  const std::vector<std::string> folder = {"Artist - Song.lrc", "Song.lrc", "Song.ttml"};
  EXPECT_THAT(lyric_folder_names("", "Song", folder), ElementsAre("Song.lrc"));
}

// A title without letters or digits would otherwise match every such name.
TEST(LyricCandidatesTest, ATitleWithNothingToCompareMatchesNothing) {
  const std::vector<std::string> folder = {"!!!.lrc", ".lrc", "Artist - ???.lrc", "Song.lrc"};
  // The last title holds letters, but just in a part that the comparison drops, so it counts as
  // empty too.
  for (const char* title : {"", "   ", "!!!", "(Official Video)"}) {
    EXPECT_THAT(lyric_folder_names("Artist", title, folder), IsEmpty()) << title;
  }
}

}  // namespace
}  // namespace mirl::lyric_files
