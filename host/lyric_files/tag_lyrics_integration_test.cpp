/*
 * Makes real audio files in a temporary folder, tags them and checks which text read_tag_lyrics
 * picks. A table takes most formats through the same steps, while MP4 has its own test because its
 * helper writes the file and the lyrics in one call. The last tests cover files that hold no audio
 * and the state of the caller's descriptor afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "host/lyric_files/lyric_file_access.h"
#include "host/lyric_files/lyric_test_files.h"
#include "host/lyric_files/tag_lyrics.h"

namespace mirl::lyric_files {
namespace {

using test_files::TemporaryFolder;

const std::string lrc_text = "[00:01.00]First line\n[00:04.50]Second line\n";
const std::string plain_text = "First line\nSecond line\n";

std::optional<TagLyrics> tag_lyrics_of(const std::string& path) {
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // EXPECT only records the failure and goes on; ASSERT would not compile in a function that
  // returns a value.
  EXPECT_TRUE(fd.valid()) << path;
  return read_tag_lyrics(fd.get());
}

// One row of the table: `tag` edits the silent track at the path it is given. An empty `format`
// means that no lyrics are expected, and `text` is then not compared.
struct TagCase {
  std::string name;
  std::string file_name;
  std::function<void(const std::string&)> tag;
  std::optional<LyricFormat> format;
  std::string text;
};

std::function<void(const std::string&)> comments(
    const std::vector<std::pair<std::string, std::string>>& fields) {
  // The fields are captured by value, because the function runs long after the argument of
  // comments() is gone.
  return [fields](const std::string& path) {
    for (const auto& [key, value] : fields) test_files::add_vorbis_comment(path, key, value);
  };
}

TEST(TagLyricsTest, ReadsEachKindOfTagFromRealFiles) {
  // Rows with two texts check which one wins: timed over plain, filled over blank, and a usable
  // frame over an unusable one.
  const std::vector<TagCase> cases = {
      {"FLAC LYRICS, plain", "a.flac", comments({{"LYRICS", plain_text}}), LyricFormat::text,
       plain_text},
      {"FLAC LYRICS, LRC", "b.flac", comments({{"LYRICS", lrc_text}}), LyricFormat::lrc, lrc_text},
      {"FLAC SYNCEDLYRICS", "c.flac", comments({{"SYNCEDLYRICS", lrc_text}}), LyricFormat::lrc,
       lrc_text},
      {"FLAC UNSYNCEDLYRICS", "d.flac", comments({{"UNSYNCEDLYRICS", plain_text}}),
       LyricFormat::text, plain_text},
      {"FLAC plain first, LRC later", "e.flac",
       comments({{"UNSYNCEDLYRICS", plain_text}, {"SYNCEDLYRICS", lrc_text}}), LyricFormat::lrc,
       lrc_text},
      {"FLAC blank", "f.flac", comments({{"LYRICS", " \n "}}), std::nullopt, ""},
      {"FLAC other fields only", "g.flac", comments({{"TITLE", "Song"}}), std::nullopt, ""},
      {"Ogg LYRICS, LRC", "a.ogg", comments({{"LYRICS", lrc_text}}), LyricFormat::lrc, lrc_text},
      {"Ogg UNSYNCEDLYRICS", "b.ogg", comments({{"UNSYNCEDLYRICS", "Grüße\n"}}), LyricFormat::text,
       "Grüße\n"},
      {"Ogg blank LYRICS, then plain", "c.ogg",
       comments({{"LYRICS", "  "}, {"UNSYNCEDLYRICS", plain_text}}), LyricFormat::text, plain_text},
      {"MP3 USLT, plain", "a.mp3",
       [](const std::string& path) { test_files::add_unsynced_lyrics_frame(path, plain_text); },
       LyricFormat::text, plain_text},
      {"MP3 USLT, LRC", "b.mp3",
       [](const std::string& path) { test_files::add_unsynced_lyrics_frame(path, lrc_text); },
       LyricFormat::lrc, lrc_text},
      {"MP3 SYLT over USLT", "c.mp3",
       [](const std::string& path) {
         // USLT is written first, so SYLT does not win by its place. The times are out of order
         // too: 4500 comes before 1000 here, yet [00:01.00] must lead the result.
         test_files::add_unsynced_lyrics_frame(path, plain_text);
         test_files::add_synced_lyrics_frame(path, {{4500, "Second line"}, {1000, "First line"}});
       },
       LyricFormat::lrc, "[00:01.00]First line\n[00:04.50]Second line\n"},
      {"MP3 SYLT in MPEG frames, USLT", "d.mp3",
       [](const std::string& path) {
         // Here the time 40 counts MPEG frames, not milliseconds, so the reader has to pass over
         // this frame and use the USLT text.
         test_files::add_synced_lyrics_frame(path, {{40, "First line"}}, true);
         test_files::add_unsynced_lyrics_frame(path, plain_text);
       },
       LyricFormat::text, plain_text},
      {"MP3 without lyrics", "e.mp3", [](const std::string&) {}, std::nullopt, ""},
      {"WAV without tags", "a.wav", [](const std::string&) {}, std::nullopt, ""}};
  const TemporaryFolder folder;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = folder.file(test.file_name);
    test_files::make_silent_track(path);
    test.tag(path);
    const auto found = tag_lyrics_of(path);
    // Both must be present or both absent; past the `continue` below, the two can be dereferenced.
    ASSERT_EQ(found.has_value(), test.format.has_value());
    if (!found) continue;
    EXPECT_EQ(found->format, *test.format);
    EXPECT_EQ(found->text, test.text);
  }
}

TEST(TagLyricsTest, ReadsTheMp4LyricsItem) {
  const TemporaryFolder folder;
  // Each format gets a file name of its own, so the second round does not write over the first
  // file.
  for (const auto& [text, format] :
       {std::pair{plain_text, LyricFormat::text}, std::pair{lrc_text, LyricFormat::lrc}}) {
    const std::string path = folder.file(format == LyricFormat::lrc ? "lrc.m4a" : "plain.m4a");
    test_files::make_mp4_with_lyrics(path, text);
    const auto found = tag_lyrics_of(path);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(found->format, format);
    EXPECT_EQ(found->text, text);
  }
}

TEST(TagLyricsTest, TextThatIsNoAudioFileHasNoTagLyrics) {
  const TemporaryFolder folder;
  const std::string path = folder.file("notes.flac");
  // The name ends in .flac and the text carries an LRC time, but neither counts: the content is no
  // audio stream.
  test_files::write_file(path, "[00:01.00]This is a text file, not a FLAC stream\n");
  EXPECT_EQ(tag_lyrics_of(path), std::nullopt);
  // An empty file is the edge case, with no bytes to tell a format from.
  test_files::write_file(path, "");
  EXPECT_EQ(tag_lyrics_of(path), std::nullopt);
}

// The descriptor is the caller's: it stays open and usable afterwards.
TEST(TagLyricsTest, LeavesTheCallersDescriptorOpen) {
  const TemporaryFolder folder;
  const std::string path = folder.file("a.flac");
  test_files::make_silent_track(path);
  test_files::add_vorbis_comment(path, "LYRICS", plain_text);
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // Reading twice shows more than an open descriptor: the first read moves the shared offset, so
  // the second depends on the rewind in read_tag_lyrics.
  ASSERT_TRUE(read_tag_lyrics(fd.get()));
  ASSERT_TRUE(read_tag_lyrics(fd.get()));
  char first[4] = {};
  // pread takes its own offset, so the check does not depend on where the reads left the position.
  // A FLAC stream begins with "fLaC".
  EXPECT_EQ(pread(fd.get(), first, sizeof first, 0), 4);
  EXPECT_EQ(std::string(first, 4), "fLaC");
}

}  // namespace
}  // namespace mirl::lyric_files
