#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which file names in a folder hold a track's lyrics, decided from the names alone.
namespace mirl::lyric_files {

enum class LyricFormat { lrc, ttml, lyricsfile, text };

// "lrc", "ttml", "lyricsfile" or "text".
std::string_view format_name(LyricFormat format);

// The format a lyric file's extension names (.lrc, .ttml, .yaml, in any case); nothing for
// other names.
std::optional<LyricFormat> lyric_file_format(std::string_view file_name);

// The names among `folder_names` that are the track's sidecars: its own name with the extension
// .lrc, .ttml or .yaml, letters compared without case. Best first: by extension in that order,
// then a name with the track's exact letters, then by name.
std::vector<std::string> sidecar_names(std::string_view track_name,
                                       const std::vector<std::string>& folder_names);

// The names among `folder_names` of the lyric folder that hold the track's lyrics: "Artist -
// Title" with .lrc, .ttml or .yaml, then "Title.lrc", names compared as the page compares a
// record's names with the track's. Best first, then by name.
std::vector<std::string> lyric_folder_names(std::string_view artist, std::string_view title,
                                            const std::vector<std::string>& folder_names);

}  // namespace mirl::lyric_files
