#pragma once

#include <string>

#include "host/lyrics_bus/lyrics_state.h"

namespace mirl::lyrics_bus {

// What the follower knows: whether a window exports lyrics, and what it last exported.
struct FollowedLyrics {
  bool window = false;
  LyricsState state;
};

// The line a status bar shows: the current lyric line, empty without a window. Control
// characters, line breaks among them, become spaces, since each printed line is one update.
std::string follow_text_line(const FollowedLyrics& lyrics);

// "idle" without a window or without a track (no title and no artist), else "playing" or
// "paused".
std::string follow_class(const FollowedLyrics& lyrics);

// Title and artist joined by " · ", the one that is known alone, or empty.
std::string follow_tooltip(const FollowedLyrics& lyrics);

// One JSON object on one line, as a waybar custom module with "return-type": "json" reads it:
// {"text":…,"tooltip":…,"class":…}.
std::string follow_json_line(const FollowedLyrics& lyrics);

}  // namespace mirl::lyrics_bus
