/*
 * Looks for a track's lyrics on disk in three places and stops at the first usable one. The URL
 * becomes a path, the track is opened together with its folder, and candidate names from that
 * folder are read before the track's tags. The lyric folder under the home comes last. Each step
 * answers nothing when it fails, so control falls through to the next place.
 */
#include "host/lyric_files/local_lyrics.h"

#include <glib.h>

#include "host/glib_handles.h"
#include "host/lyric_files/lyric_candidates.h"
#include "host/lyric_files/lyric_file_access.h"
#include "host/lyric_files/lyric_texts.h"
#include "host/lyric_files/tag_lyrics.h"
#include "host/lyric_files/track_url.h"

namespace mirl::lyric_files {
namespace {

// File names are bytes and a tag's text may hold a lone surrogate; the answer is JSON, which
// must be UTF-8 throughout or it cannot be written at all.
std::string as_utf8(const std::string& text) {
  // Invalid bytes become U+FFFD, so the result may differ from the name on disk. Files must
  // therefore be opened by their original name, and this form used for the answer alone.
  const CharPtr valid(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
  return valid.get();
}

// The first of `names` that reads as a lyric text.
std::optional<LocalLyrics> first_readable(const LyricFolder& folder,
                                          const std::vector<std::string>& names,
                                          std::string_view origin) {
  for (const auto& name : names) {
    const auto format = lyric_file_format(name);
    const auto bytes = folder.read_lyric_file(name);
    if (!format || !bytes) continue;
    auto text = lyric_bytes_to_text(*bytes);
    // The limit holds for the converted text too, not just for the bytes that read_lyric_file has
    // already measured.
    if (!text || text->size() > max_lyric_bytes) continue;
    return LocalLyrics{std::string(origin), as_utf8(name), std::string(format_name(*format)),
                       std::move(*text)};
  }
  return std::nullopt;
}

std::optional<LocalLyrics> beside_or_inside_track(const std::string& url) {
  const auto path = track_path_from_url(url);
  if (!path) return std::nullopt;
  const auto track = open_track_file(*path);
  if (!track) return std::nullopt;
  const auto sidecars = sidecar_names(track->name, track->folder.names());
  if (auto found = first_readable(track->folder, sidecars, "sidecar")) return found;
  auto tagged = read_tag_lyrics(track->file.get());
  if (!tagged) return std::nullopt;
  // The name is that of the opened track, so for a linked track it is the link target's name.
  return LocalLyrics{"tags", as_utf8(track->name), std::string(format_name(tagged->format)),
                     as_utf8(tagged->text)};
}

std::optional<LocalLyrics> in_lyric_folder(const LocalLyricsQuery& query) {
  if (query.home.empty()) return std::nullopt;
  const auto home = LyricFolder::open(query.home);
  const auto folder = home ? home->open_folder(".lyrics") : std::nullopt;
  if (!folder) return std::nullopt;
  return first_readable(*folder, lyric_folder_names(query.artist, query.title, folder->names()),
                        "folder");
}

}  // namespace

std::optional<LocalLyrics> find_local_lyrics(const LocalLyricsQuery& query) {
  if (query.url) {
    // A URL that leads nowhere is no final answer: the artist and title can still match in the
    // lyric folder.
    if (auto found = beside_or_inside_track(*query.url)) return found;
  }
  return in_lyric_folder(query);
}

}  // namespace mirl::lyric_files
