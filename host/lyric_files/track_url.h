#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirl::lyric_files {

// The local path that a player's xesam:url names, percent-decoded, or nothing: only an absolute
// file:// URL on this machine, with no ".." segment and no NUL, names a track to look beside.
std::optional<std::string> track_path_from_url(std::string_view url);

}  // namespace mirl::lyric_files
