/*
 * Builds the folders and tagged audio files that the tests read. A TemporaryFolder hands out
 * paths, write_file or sox creates a file there, and the tag functions reopen it through TagLib,
 * change it and save it in place. The FLAC, Ogg and MP3 helpers therefore need an existing track,
 * whereas make_mp4_with_lyrics writes its own. Failures are reported through GoogleTest; an ASSERT
 * only leaves the helper, and the calling test runs on.
 */
#include "host/lyric_files/lyric_test_files.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/glib_handles.h"
#include "host/testing/programs.h"

namespace mirl::lyric_files::test_files {
namespace {

TagLib::String utf8(const std::string& text) {
  return {text, TagLib::String::UTF8};
}

std::string box(std::string_view type, std::string_view body) {
  // An MP4 box starts with its own size, most significant byte first, and the size counts the
  // eight header bytes: an empty "moov" says 8, and the "ftyp" below with its 12 bytes of body
  // says 20.
  const auto size = static_cast<std::uint32_t>(8 + body.size());
  std::string bytes = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                       static_cast<char>(size >> 8), static_cast<char>(size)};
  return bytes + std::string(type) + std::string(body);
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  const CharPtr made(g_dir_make_tmp("mirl-lyric-files-XXXXXX", nullptr));
  EXPECT_TRUE(made) << "no temporary folder";
  // On failure path_ stays empty, which the destructor checks before it removes anything.
  if (made) path_ = made.get();
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code remove_all reports a failure there and does not throw it out of the
  // destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::file(std::string_view relative) const {
  // `relative` must not start with a slash, because joining an absolute path replaces the folder.
  // Only the parent folders are created, not the file itself.
  const std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  return full.string();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << path;
}

void make_silent_track(const std::string& path) {
  const auto result = test_support::run_program(
      {"sox", "-n", "-r", "44100", "-c", "1", path, "trim", "0", "2"}, {{"LC_ALL", "C"}});
  EXPECT_EQ(result.status, 0) << path << ": " << result.err;
}

void make_mp4_with_lyrics(const std::string& path, const std::string& lyrics) {
  const std::string brand = "M4A ";
  write_file(path, box("ftyp", brand + std::string(4, '\0') + brand) + box("moov", ""));
  TagLib::MP4::File file(path.c_str());
  ASSERT_TRUE(file.isValid()) << path;
  // The octal escape is the single byte 0xA9, which is © in Latin-1, and not the two bytes it has
  // in UTF-8.
  file.tag()->setItem("\251lyr", TagLib::StringList(utf8(lyrics)));
  EXPECT_TRUE(file.save()) << path;
}

void add_vorbis_comment(const std::string& path, const std::string& key, const std::string& value) {
  if (path.ends_with(".flac")) {
    TagLib::FLAC::File file(path.c_str());
    ASSERT_TRUE(file.isValid()) << path;
    // `true` creates the comment block if the file has none; `false` keeps the values already
    // stored under the key, so repeated calls add up.
    file.xiphComment(true)->addField(key, utf8(value), false);
    EXPECT_TRUE(file.save()) << path;
  } else {
    TagLib::Ogg::Vorbis::File file(path.c_str());
    ASSERT_TRUE(file.isValid()) << path;
    file.tag()->addField(key, utf8(value), false);
    EXPECT_TRUE(file.save()) << path;
  }
}

void add_unsynced_lyrics_frame(const std::string& path, const std::string& text) {
  TagLib::MPEG::File file(path.c_str());
  ASSERT_TRUE(file.isValid()) << path;
  auto frame = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>(TagLib::String::UTF8);
  frame->setText(utf8(text));
  // `true` creates the ID3v2 tag when the track has none yet.
  file.ID3v2Tag(true)->addFrame(frame.release());  // the tag owns its frames
  EXPECT_TRUE(file.save()) << path;
}

void add_synced_lyrics_frame(const std::string& path, const std::vector<TimedText>& entries,
                             bool in_mpeg_frames) {
  using Frame = TagLib::ID3v2::SynchronizedLyricsFrame;
  TagLib::MPEG::File file(path.c_str());
  ASSERT_TRUE(file.isValid()) << path;
  auto frame = std::make_unique<Frame>(TagLib::String::UTF8);
  frame->setType(Frame::Lyrics);
  // Only the declared unit changes. The numbers in start_ms are stored as given, so with
  // in_mpeg_frames a reader has to take them as frame counts.
  frame->setTimestampFormat(in_mpeg_frames ? Frame::AbsoluteMpegFrames
                                           : Frame::AbsoluteMilliseconds);
  Frame::SynchedTextList list;
  for (const auto& entry : entries)
    list.append(Frame::SynchedText(entry.start_ms, utf8(entry.text)));
  frame->setSynchedText(list);
  file.ID3v2Tag(true)->addFrame(frame.release());  // the tag owns its frames
  EXPECT_TRUE(file.save()) << path;
}

std::string file_url(const std::string& path) {
  // GLib accepts only an absolute path here; a relative one gives null, which fails the test and
  // returns an empty string.
  const CharPtr url(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  EXPECT_TRUE(url) << path;
  return url ? url.get() : "";
}

}  // namespace mirl::lyric_files::test_files
