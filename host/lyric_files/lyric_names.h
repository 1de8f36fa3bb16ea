#pragma once

#include <string>
#include <string_view>

// The forms in which a player's title and artist are compared with the name of a lyric file.
// They are exactly the page's (web/lyrics/normalize.ts and matching.ts), so a file name matches
// here when the same names would match a lyric service's record there; name_matching_cases.json
// holds the cases both must agree on.
namespace mirl::lyric_files {

// Folds case, accents and punctuation away, so "Beyoncé" equals "BEYONCE".
std::string normalize_text(std::string_view text);

// Removes what video sites add to a title, such as "(Official Video)" or "- Lyrics".
std::string strip_title_decorations(std::string_view title);

// The title without any bracketed group.
std::string base_title(std::string_view title);

// The leading artist of a credit such as "Artist feat. Guest" or "Artist - Topic".
std::string primary_artist(std::string_view artist);

// The words that mark a different take ("live", "remix", ...), sorted and joined with "|".
std::string version_tags(std::string_view title);

bool titles_match(std::string_view a, std::string_view b);
bool artists_match(std::string_view a, std::string_view b);

}  // namespace mirl::lyric_files
