/*
 * Runs find_local_lyrics against real files, links, FIFOs and folders made in a temporary folder.
 * Each test lays out a music folder, a lyric folder or both, asks through the fixture's find, and
 * compares the whole answer, so the origin shows which place won. Tests that expect nothing leave
 * the later places empty, because a refused file would otherwise be hidden by a fallback.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/lyric_files/local_lyrics.h"
#include "host/lyric_files/lyric_file_access.h"
#include "host/lyric_files/lyric_test_files.h"

namespace mirl::lyric_files {
namespace {

using test_files::file_url;
using test_files::TemporaryFolder;
using test_files::write_file;

const std::string sidecar_text = "[00:01.00]From the sidecar\n";
const std::string tag_text = "[00:01.00]From the tags\n";
const std::string folder_text = "[00:01.00]From the lyric folder\n";

// A music folder and a home folder with .lyrics, both in one temporary folder.
class LocalLyricsTest : public ::testing::Test {
 protected:
  // These helpers build paths and leave making the file to the caller.
  [[nodiscard]] std::string music(std::string_view name) const {
    return root_.file("music/" + std::string(name));
  }
  [[nodiscard]] std::string lyric_folder(std::string_view name) const {
    return root_.file("home/.lyrics/" + std::string(name));
  }
  // This is the folder above .lyrics, since the finder appends that name itself.
  [[nodiscard]] std::string home() const { return root_.path() + "/home"; }

  // A FLAC track, with LYRICS in its tags when `lyrics` is not empty.
  [[nodiscard]] std::string track(std::string_view name, const std::string& lyrics = "") const {
    std::string path = music(name);
    test_files::make_silent_track(path);
    // Without this call the track has no lyrics of its own, which lets a test reach the lyric
    // folder or get no answer at all.
    if (!lyrics.empty()) test_files::add_vorbis_comment(path, "LYRICS", lyrics);
    return path;
  }

  // The default artist and title fit files named "Artist - Song", so a test passes its own only
  // when the names matter.
  [[nodiscard]] std::optional<LocalLyrics> find(std::optional<std::string> url,
                                                std::string artist = "Artist",
                                                std::string title = "Song") const {
    return find_local_lyrics({std::move(url), std::move(artist), std::move(title), home()});
  }

  // GoogleTest builds a new fixture for each test, so each test gets its own instance of this.
  TemporaryFolder root_;
};

// The three formats have ranks 2, 1 and 0 for yaml, ttml and lrc. Earlier files stay in place, so
// each round also checks that the new one outranks them.
TEST_F(LocalLyricsTest, EachSidecarFormat) {
  const std::string path = track("Song.flac");
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Song.yaml", "lyricsfile", "version: \"1.0\"\nlines: []\n"},
      {"Song.ttml", "ttml", "<tt xmlns=\"http://www.w3.org/ns/ttml\"></tt>"},
      {"Song.lrc", "lrc", sidecar_text}};
  // Added from the least preferred on, so each one added is the one answered.
  for (const auto& [name, format, text] : cases) {
    write_file(music(name), text);
    EXPECT_EQ(find(file_url(path)), (LocalLyrics{"sidecar", name, format, text})) << name;
  }
}

// All three places hold lyrics at first, each with its own text. Taking away the sidecar uncovers
// the tags, and a track without tags uncovers the lyric folder.
TEST_F(LocalLyricsTest, SidecarThenTagsThenLyricFolder) {
  const std::string path = track("Song.flac", tag_text);
  write_file(music("Song.lrc"), sidecar_text);
  write_file(lyric_folder("Artist - Song.lrc"), folder_text);
  const std::string url = file_url(path);
  EXPECT_EQ(find(url), (LocalLyrics{"sidecar", "Song.lrc", "lrc", sidecar_text}));
  std::filesystem::remove(music("Song.lrc"));
  EXPECT_EQ(find(url), (LocalLyrics{"tags", "Song.flac", "lrc", tag_text}));
  // No sidecar is named Untagged, and the lyric folder is searched by artist and title, so the
  // track's file name does not matter there.
  const std::string untagged = track("Untagged.flac");
  EXPECT_EQ(find(file_url(untagged)),
            (LocalLyrics{"folder", "Artist - Song.lrc", "lrc", folder_text}));
}

TEST_F(LocalLyricsTest, PlainTagTextIsText) {
  // Tag text has no extension to name its format, so the words themselves decide: with no time
  // stamps they are reported as text and not as lrc.
  const std::string path = track("Song.flac", "Just words\n");
  EXPECT_EQ(find(file_url(path)), (LocalLyrics{"tags", "Song.flac", "text", "Just words\n"}));
}

// A missing URL, a web address and a path to no file must each end in the lyric folder. There
// "Artist - Song.ttml" has rank 1 and beats "Song.lrc", whose title alone gives it rank 3.
TEST_F(LocalLyricsTest, LyricFolderNeedsNoTrackFile) {
  write_file(lyric_folder("Artist - Song.ttml"), "<tt/>");
  write_file(lyric_folder("Song.lrc"), folder_text);
  for (const std::optional<std::string>& url :
       {std::optional<std::string>{}, std::optional<std::string>{"https://example.com/watch"},
        std::optional<std::string>{"file:///nowhere/Song.flac"}}) {
    EXPECT_EQ(find(url), (LocalLyrics{"folder", "Artist - Song.ttml", "ttml", "<tt/>"}))
        << url.value_or("no url");
  }
  // Another artist rules out the ttml file, which leaves the match by title alone.
  EXPECT_EQ(find(std::nullopt, "Someone Else"),
            (LocalLyrics{"folder", "Song.lrc", "lrc", folder_text}));
  // Neither file has this title, so a matching artist is not enough.
  EXPECT_EQ(find(std::nullopt, "Artist", "Another Song"), std::nullopt);
}

// Sidecars are matched without case but keep their accents, while the lyric folder also matches
// "beyonce" with "Beyoncé". Both answers carry the name as it is spelled on disk.
TEST_F(LocalLyricsTest, NamesWithBlanksLettersBeyondAsciiAndMixedCase) {
  const std::string path = track("Ölüdeniz Çay & Me.flac");
  const std::string url = file_url(path);
  // These two checks make sure that the URL really is percent-encoded, with %C3%96 for the two
  // UTF-8 bytes of Ö. Otherwise the test would not exercise the decoding.
  ASSERT_NE(url.find("%20"), std::string::npos) << url;
  ASSERT_NE(url.find("%C3%96"), std::string::npos) << url;
  write_file(music("ölüdeniz çay & me.LRC"), sidecar_text);
  EXPECT_EQ(find(url), (LocalLyrics{"sidecar", "ölüdeniz çay & me.LRC", "lrc", sidecar_text}));

  write_file(lyric_folder("beyonce - halo (official video).LRC"), folder_text);
  EXPECT_EQ(find(std::nullopt, "Beyoncé", "HALO"),
            (LocalLyrics{"folder", "beyonce - halo (official video).LRC", "lrc", folder_text}));
}

// The track's path is resolved before its folder is listed, so a link in playlist leads to the
// music folder and to the name Song. The lyrics beside the link are not considered.
TEST_F(LocalLyricsTest, TheTracksRealFolderHoldsItsSidecars) {
  const std::string real = track("Song.flac");
  write_file(music("Song.lrc"), sidecar_text);
  const std::string linked = root_.file("playlist/Linked.flac");
  std::filesystem::create_symlink(real, linked);
  write_file(root_.file("playlist/Linked.lrc"), "[00:01.00]Beside the link\n");
  EXPECT_EQ(find(file_url(linked)), (LocalLyrics{"sidecar", "Song.lrc", "lrc", sidecar_text}));
}

// Four candidates match by name, but two are links, one is a FIFO and one is a folder. Each must
// be skipped without blocking or ending the search, so that the tags still answer.
TEST_F(LocalLyricsTest, UnreadableSidecarsArePassedOverForTheTags) {
  const std::string path = track("Song.flac", tag_text);
  write_file(root_.file("elsewhere/Secret.lrc"), "[00:01.00]Not beside the track\n");
  std::filesystem::create_symlink(root_.file("elsewhere/Secret.lrc"), music("Song.lrc"));
  std::filesystem::create_symlink("/etc/passwd", music("Song.LRC"));
  ASSERT_EQ(mkfifo(music("Song.ttml").c_str(), 0600), 0);
  std::filesystem::create_directory(music("Song.yaml"));
  EXPECT_EQ(find(file_url(path)), (LocalLyrics{"tags", "Song.flac", "lrc", tag_text}));
}

// This track has no tags and there is no lyric folder, so an empty answer can only mean that the
// sidecar was refused.
TEST_F(LocalLyricsTest, RefusedSidecarsAnswerNull) {
  const std::string path = track("Song.flac");
  const std::string url = file_url(path);
  // Each case makes its own Song.lrc and clears it away for the next. Removing a link takes away
  // the link and leaves its target alone.
  const auto refuse = [&](const std::string& what, const std::function<void()>& make) {
    make();
    EXPECT_EQ(find(url), std::nullopt) << what;
    std::filesystem::remove(music("Song.lrc"));
  };
  refuse("a link to /etc/passwd",
         [&] { std::filesystem::create_symlink("/etc/passwd", music("Song.lrc")); });
  refuse("a FIFO", [&] { ASSERT_EQ(mkfifo(music("Song.lrc").c_str(), 0600), 0); });
  refuse("a folder", [&] { std::filesystem::create_directory(music("Song.lrc")); });
  refuse("a 3 GB sparse file", [&] {
    write_file(music("Song.lrc"), "[00:01.00]Huge\n");
    // Growing the file this way needs hardly any disk space. Its reported size is already over the
    // limit, so it is refused before a read.
    std::filesystem::resize_file(music("Song.lrc"), 3'000'000'000ULL);
  });
  refuse("one byte over 2 MB", [&] {
    // The time stamp takes 10 bytes, so max_lyric_bytes - 10 + 1 letters bring the file to
    // max_lyric_bytes + 1.
    write_file(music("Song.lrc"), "[00:01.00]" + std::string(max_lyric_bytes - 10 + 1, 'a'));
  });
}

// The counterpart of the case one byte over: 10 bytes of time stamp and max_lyric_bytes - 10
// letters land on the limit, which is still allowed.
TEST_F(LocalLyricsTest, TwoMegabytesExactlyAreRead) {
  const std::string path = track("Song.flac");
  const std::string text = "[00:01.00]" + std::string(max_lyric_bytes - 10, 'a');
  write_file(music("Song.lrc"), text);
  const auto found = find(file_url(path));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->text.size(), max_lyric_bytes);
}

// The URLs vary one that works, with a wrong scheme, dot segments both plain and encoded, encoded
// NUL bytes or another host. Sidecar and tags are both present, so accepting one of these would
// give an answer.
TEST_F(LocalLyricsTest, UrlsThatNameNoTrackOfTheirsAnswerNull) {
  const std::string path = track("Song.flac", tag_text);
  write_file(music("Song.lrc"), sidecar_text);
  const std::string url = file_url(path);
  const std::string folder_url = file_url(root_.path() + "/music");
  // Shows first that the plain URL finds the sidecar, so the refusals below come from what was
  // changed in it.
  ASSERT_EQ(find(url)->origin, "sidecar");
  for (const std::string& refused : {"http://localhost" + path, folder_url + "/../music/Song.flac",
                                     folder_url + "/%2E%2E/music/Song.flac", url + "%00",
                                     url + "%00.lrc", std::string("file://otherhost") + path}) {
    EXPECT_EQ(find(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(find(std::nullopt), std::nullopt);
}

// A sidecar counts only when the track itself opens as a regular file. Here a FIFO and a folder
// carry track names, and the good lyrics beside them stay unused.
TEST_F(LocalLyricsTest, ATrackThatIsNoRegularFileAnswersNull) {
  write_file(music("Song.lrc"), sidecar_text);
  ASSERT_EQ(mkfifo(music("Song.flac").c_str(), 0600), 0);
  EXPECT_EQ(find(file_url(music("Song.flac"))), std::nullopt);
  std::filesystem::create_directory(music("Folder.flac"));
  write_file(music("Folder.lrc"), sidecar_text);
  EXPECT_EQ(find(file_url(music("Folder.flac"))), std::nullopt);
}

// The best three names are a link, a FIFO and a folder, which give nothing. The regular file added
// afterwards ranks below them and must still be reached.
TEST_F(LocalLyricsTest, LyricFolderEntriesThatAreNoRegularFilesArePassedOver) {
  std::filesystem::create_symlink("/etc/passwd", lyric_folder("Artist - Song.lrc"));
  ASSERT_EQ(mkfifo(lyric_folder("Artist - Song.ttml").c_str(), 0600), 0);
  std::filesystem::create_directory(lyric_folder("Artist - Song.yaml"));
  EXPECT_EQ(find(std::nullopt), std::nullopt);
  write_file(lyric_folder("Song.lrc"), folder_text);
  EXPECT_EQ(find(std::nullopt), (LocalLyrics{"folder", "Song.lrc", "lrc", folder_text}));
}

// The link points to itself, so opening it fails and the folder counts as absent.
TEST_F(LocalLyricsTest, ALyricFolderThatIsALinkLoopAnswersNull) {
  std::filesystem::create_directories(home());
  std::filesystem::create_symlink(".lyrics", home() + "/.lyrics");
  EXPECT_EQ(find(std::nullopt), std::nullopt);
}

// A link to a folder elsewhere is how people keep their lyrics on another disk.
TEST_F(LocalLyricsTest, ALyricFolderThatLinksToAFolderIsRead) {
  write_file(root_.file("disk/lyrics/Artist - Song.lrc"), folder_text);
  std::filesystem::create_directories(home());
  std::filesystem::create_directory_symlink(root_.path() + "/disk/lyrics", home() + "/.lyrics");
  EXPECT_EQ(find(std::nullopt), (LocalLyrics{"folder", "Artist - Song.lrc", "lrc", folder_text}));
}

// The lyric folder does exist here, so the missing answer comes from the empty home and not from a
// lack of files.
TEST_F(LocalLyricsTest, NoHomeNoLyricFolder) {
  write_file(lyric_folder("Artist - Song.lrc"), folder_text);
  EXPECT_EQ(find_local_lyrics({std::nullopt, "Artist", "Song", ""}), std::nullopt);
}

}  // namespace
}  // namespace mirl::lyric_files
