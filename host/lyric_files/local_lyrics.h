#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace mirl::lyric_files {

// What the host knows of a session's track.
struct LocalLyricsQuery {
  // xesam:url exactly as the player reported it; streaming players and browsers have none.
  std::optional<std::string> url;
  std::string artist;
  std::string title;
  // The user's home folder, which holds the lyric folder .lyrics.
  std::string home;
};

struct LocalLyrics {
  std::string origin;  // "sidecar", "tags" or "folder"
  std::string name;    // the file's name without its folder
  std::string format;  // "lrc", "ttml", "lyricsfile" or "text"
  std::string text;
  bool operator==(const LocalLyrics&) const = default;
};

// {"origin", "name", "format", "text"} in that order. In the header: the command bridge, which
// is built without the finder, answers with it.
inline nlohmann::ordered_json to_json(const LocalLyrics& lyrics) {
  nlohmann::ordered_json json;
  json["origin"] = lyrics.origin;
  json["name"] = lyrics.name;
  json["format"] = lyrics.format;
  json["text"] = lyrics.text;
  return json;
}

// The lyrics the user keeps for the track: a sidecar beside the track's file, then the file's
// own tags, then the lyric folder. A file that cannot be read is passed over without a word, so
// a bad file never keeps the lyrics from being looked up elsewhere.
std::optional<LocalLyrics> find_local_lyrics(const LocalLyricsQuery& query);

}  // namespace mirl::lyric_files
