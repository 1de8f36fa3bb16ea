/*
 * Asks track_of where the session's track lies and passes that location, with the home folder, to
 * the finder.
 */
#include "host/lyric_files/session_lyrics.h"

#include <utility>

namespace mirl::lyric_files {

Result<std::optional<LocalLyrics>> session_local_lyrics(const TrackOf& track_of,
                                                        std::string_view id,
                                                        const std::string& home,
                                                        const LyricsFinder& find) {
  auto track = track_of(id);
  if (!track.ok()) return Failure{track.error()};
  // An ok result without a track means the session is gone; callers get an error, distinct from
  // finding no lyrics.
  if (!track.value()) return Failure{std::string(media::player_gone_text)};
  auto& location = *track.value();
  return find(LocalLyricsQuery{std::move(location.url), std::move(location.artist),
                               std::move(location.title), home});
}

}  // namespace mirl::lyric_files
