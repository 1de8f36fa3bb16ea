#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/result.h"

namespace mirl::lyrics_bus {

// What the window shows of the lyrics at one moment, as the page reports it and the session bus
// exports it. A default state is the one of a window that follows nothing yet.
struct LyricsState {
  std::string current_line;
  std::string next_line;
  std::string translation;
  std::string title;
  std::string artist;
  std::string source;  // the sync label, "LRCLIB · LINE SYNC"
  bool playing = false;
  double position = 0;  // seconds into the track

  bool operator==(const LyricsState&) const = default;
};

// The command with which the page hands over the whole state whenever it changes.
inline constexpr std::string_view lyrics_state_command = "lyrics_state";

// Decodes the command's argument, a record with the keys currentLine, nextLine, translation,
// title, artist, source (texts), playing (a boolean) and position (seconds, finite, 0 or more).
// Other keys are ignored; a missing or mistyped key answers why, in the command bridge's words.
Result<LyricsState> decode_lyrics_state(const nlohmann::json& args);

}  // namespace mirl::lyrics_bus
