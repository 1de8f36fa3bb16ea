/*
 * Turns what the follower knows into the line a status bar reads, plain or JSON. The JSON form
 * calls the other three functions, so both forms carry the same cleaned text. No state is kept
 * between calls.
 */
#include "host/lyrics_bus/follow_lines.h"

#include <nlohmann/json.hpp>

#include "host/control_characters.h"

namespace mirl::lyrics_bus {
namespace {

bool has_track(const LyricsState& state) {
  return !state.title.empty() || !state.artist.empty();
}

}  // namespace

std::string follow_text_line(const FollowedLyrics& lyrics) {
  return lyrics.window ? without_control_characters(lyrics.state.current_line) : std::string();
}

std::string follow_class(const FollowedLyrics& lyrics) {
  if (!lyrics.window || !has_track(lyrics.state)) return "idle";
  return lyrics.state.playing ? "playing" : "paused";
}

std::string follow_tooltip(const FollowedLyrics& lyrics) {
  if (!lyrics.window) return {};
  const auto title = without_control_characters(lyrics.state.title);
  const auto artist = without_control_characters(lyrics.state.artist);
  // With one side empty the sum is the other alone, so no separator dangles.
  if (title.empty() || artist.empty()) return title + artist;
  return title + " · " + artist;
}

std::string follow_json_line(const FollowedLyrics& lyrics) {
  // The ordered type keeps the members as listed here; the plain json type would sort them by key.
  const nlohmann::ordered_json line{
      {"text", follow_text_line(lyrics)},
      {"tooltip", follow_tooltip(lyrics)},
      {"class", follow_class(lyrics)},
  };
  // Texts that are not UTF-8 would make the whole line unreadable; U+FFFD stands in for them.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirl::lyrics_bus
