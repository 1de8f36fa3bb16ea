#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/media/media_backend.h"

namespace mirl::media::mpris {

// How the properties of one MPRIS player (the a{sv} of one GetAll on
// org.mpris.MediaPlayer2.Player) read as the platform-free session fields. Players are lax about
// types, so each reader takes the types seen in the wild and treats anything else as absent.

// Text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

MediaProperties media_properties_of(GVariant* player_properties);

// `read_time` is when the properties were read; it stamps the position. MPRIS gives spans in
// microseconds, which become the seam's ticks here.
TimelineProperties timeline_properties_of(GVariant* player_properties, Ticks read_time);

PlaybackStatus playback_status_of(GVariant* player_properties);

std::optional<double> playback_rate_of(GVariant* player_properties);

// A Can* property; a player that leaves it out is taken at its word when called.
bool capability_of(GVariant* player_properties, const char* name);

// The track's mpris:trackid, the object path that SetPosition names; nothing when the player
// gives none, gives one that is not an object path, or says there is no track.
std::optional<std::string> track_id_of(GVariant* player_properties);

// The player's Position in microseconds, as it gave it; nothing when it gives none.
std::optional<std::int64_t> position_microseconds_of(GVariant* player_properties);

// The track's mpris:artUrl; empty when there is none.
std::string art_url_of(GVariant* player_properties);

// The track's xesam:url; nothing when there is none or it is empty.
std::optional<std::string> track_url_of(GVariant* player_properties);

// Whether a player's bus connection came before another's: ":1.9" before ":1.10".
bool unique_name_before(std::string_view left, std::string_view right);

}  // namespace mirl::media::mpris
