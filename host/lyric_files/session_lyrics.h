#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/lyric_files/local_lyrics.h"
#include "host/media/transport.h"
#include "host/result.h"

namespace mirl::lyric_files {

// What the session with an id says of its track (media::MediaBridge::session_track).
using TrackOf = std::function<Result<std::optional<media::TrackLocation>>(std::string_view id)>;
using LyricsFinder = std::function<std::optional<LocalLyrics>(const LocalLyricsQuery& query)>;

// The lyrics the user keeps for the track that the session `id` plays, looked for in `home` as
// well. Where the track lies is taken only from what that player itself reports, never from the
// page, so a page can't make the host read a file of its choosing. A session that is gone answers
// media::player_gone_text, as transport does.
Result<std::optional<LocalLyrics>> session_local_lyrics(const TrackOf& track_of,
                                                        std::string_view id,
                                                        const std::string& home,
                                                        const LyricsFinder& find);

}  // namespace mirl::lyric_files
