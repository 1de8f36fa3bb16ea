#pragma once

#include <optional>
#include <string>

#include "host/lyric_files/lyric_candidates.h"

namespace mirl::lyric_files {

struct TagLyrics {
  LyricFormat format;  // lrc or text
  std::string text;
  bool operator==(const TagLyrics&) const = default;
};

// The lyrics in the tags of an open audio file, found by its content: a synchronised ID3v2
// SYLT frame, then the first tag text that is LRC (Vorbis SYNCEDLYRICS, LYRICS, UNSYNCEDLYRICS,
// ID3v2 USLT, MP4 ©lyr, other formats' LYRICS), then the first one that is not blank. The
// descriptor stays the caller's. Nothing when the file has none or cannot be read.
std::optional<TagLyrics> read_tag_lyrics(int fd);

}  // namespace mirl::lyric_files
