#pragma once

// Test support: folders, audio tracks made by sox and tagged through TagLib, for the lyric
// finder's tests. Each call that fails is a test failure.

#include <string>
#include <string_view>
#include <vector>

#include "host/lyric_files/lyric_texts.h"

namespace mirl::lyric_files::test_files {

// A fresh folder, removed with everything in it when this goes out of scope.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  TemporaryFolder(TemporaryFolder&&) = delete;
  TemporaryFolder& operator=(TemporaryFolder&&) = delete;
  ~TemporaryFolder();

  [[nodiscard]] const std::string& path() const { return path_; }
  // The path of `relative` inside it, with its folders made.
  [[nodiscard]] std::string file(std::string_view relative) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view bytes);

// Two seconds of silence in the format the name's extension names (.flac, .ogg, .mp3, .wav).
void make_silent_track(const std::string& path);

// An MP4 audio file with only the boxes TagLib needs, and the lyrics item ©lyr.
void make_mp4_with_lyrics(const std::string& path, const std::string& lyrics);

// Adds a Vorbis comment field to a FLAC or Ogg Vorbis file.
void add_vorbis_comment(const std::string& path, const std::string& key, const std::string& value);

// Adds an ID3v2 USLT frame to an MP3 file.
void add_unsynced_lyrics_frame(const std::string& path, const std::string& text);

// Adds an ID3v2 SYLT frame of lyrics to an MP3 file, timed in milliseconds or, when
// `in_mpeg_frames`, in MPEG frames.
void add_synced_lyrics_frame(const std::string& path, const std::vector<TimedText>& entries,
                             bool in_mpeg_frames = false);

// The file:// URL of a path, percent-encoded as players send it.
std::string file_url(const std::string& path);

}  // namespace mirl::lyric_files::test_files
