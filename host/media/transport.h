#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/media/media_backend.h"
#include "host/result.h"

// The rules of acting on one session: `media_control` (toggle, previous, next), `media_seek` and
// `media_artwork`, over any backend's session manager.

namespace mirl::media {

inline constexpr std::string_view player_gone_text = "This player is no longer available.";
inline constexpr std::string_view unsupported_action_text = "Unsupported media action";

// The first session in the list whose id equals `id` byte for byte; null when none does; the
// error text when an id could not be read before a match was found.
Result<Session*> find_session(const SessionList& sessions, std::string_view id);

// The picture of the session's track, but only while it still is the track named: title, artist
// and album must all be equal byte for byte.
std::optional<std::string> read_artwork(Session& session, std::string_view title,
                                        std::string_view artist, std::string_view album);

// Each command below is one call with one `deadline`, which `request_manager` hands on to the
// backend's steps. A deadline that has passed before the player would be asked (a call that
// waited behind others for its turn) ends it with `timed_out_text` at once, the player untouched.

// Asks the first session whose id matches to "toggle", go to the "previous" or the "next"
// track; answers whether the player accepted.
Result<bool> media_control(const ManagerRequest& request_manager, std::string_view id,
                           std::string_view action, const Deadline& deadline);
// Asks the first session whose id matches to move to `position` seconds (finite, 0 or more);
// answers whether the player accepted. A seek comes from a click on a lyric, so a player that
// went away since the last poll just declines it: the next poll shows it gone.
Result<bool> media_seek(const ManagerRequest& request_manager, std::string_view id, double position,
                        const Deadline& deadline);
// What a session's player says of the track it plays, for finding the lyrics the user keeps for
// it.
struct TrackLocation {
  std::optional<std::string> url;  // as the player reported it, unchecked
  std::string artist;
  std::string title;
};

// The track of the first session whose id matches; nothing when no session does.
Result<std::optional<TrackLocation>> session_track(const ManagerRequest& request_manager,
                                                   std::string_view id);

// The artwork of the session's current track as a data URL, or nothing when the track is no
// longer the one named or it has no usable picture. Out of time once the player is found, it is
// no picture, like any other wait that fails.
Result<std::optional<std::string>> media_artwork(const ManagerRequest& request_manager,
                                                 std::string_view id, std::string_view title,
                                                 std::string_view artist, std::string_view album,
                                                 const Deadline& deadline);

}  // namespace mirl::media
