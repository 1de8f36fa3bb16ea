/*
 * Picks and orders the file names that may hold a track's lyrics, without touching the disk. Both
 * searches split each name at its extension, drop those with no lyric extension, compare the stem,
 * and give each match a rank. One shared sort then puts the lowest rank first. Sidecars need the
 * same letters apart from case, while the lyric folder uses the looser artist and title matching.
 */
#include "host/lyric_files/lyric_candidates.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <tuple>

#include "host/glib_handles.h"
#include "host/lyric_files/lyric_names.h"

namespace mirl::lyric_files {
namespace {

// Both views point into the name that was split, so that name must outlive them.
struct SplitName {
  std::string_view stem;
  std::string_view extension;  // without its dot; empty when there is none
};

// Only the last dot counts: "a.b.YAML" gives "a.b" and "YAML", and ".lrc" gives an empty stem.
SplitName split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(g_ascii_tolower(c));
  return lowered;
}

// Letters without case, and composed, so a name written on another system compares equal.
std::string caseless(std::string_view text) {
  // The GLib calls below need valid UTF-8, which a file name need not be.
  const CharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  const CharPtr folded(g_utf8_casefold(valid.get(), -1));
  // Composing comes after folding, so O with a separate diaeresis and a ready-made Ö end up as the
  // same bytes.
  const CharPtr composed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_DEFAULT_COMPOSE));
  return composed.get();
}

// 0, 1 or 2 for .lrc, .ttml and .yaml; nothing for other extensions.
std::optional<int> lyric_extension_rank(std::string_view extension) {
  constexpr std::array<std::string_view, 3> extensions = {"lrc", "ttml", "yaml"};
  const auto found = std::find(extensions.begin(), extensions.end(), ascii_lower(extension));
  if (found == extensions.end()) return std::nullopt;
  return static_cast<int>(found - extensions.begin());
}

// Smaller is better. The name breaks ties, so the order does not depend on how the folder happened
// to be listed.
struct RankedName {
  std::tuple<int, int> rank;
  std::string name;
  bool operator<(const RankedName& other) const {
    return std::tie(rank, name) < std::tie(other.rank, other.name);
  }
};

std::vector<std::string> names_in_order(std::vector<RankedName> ranked) {
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> names;
  names.reserve(ranked.size());
  for (auto& entry : ranked) names.push_back(std::move(entry.name));
  return names;
}

// Either part may hold " - " itself, so each separator is tried as the border. "Jay - Z - Song -
// Part 2" fits the artist "Jay - Z" at its second one.
bool is_artist_and_title(std::string_view stem, std::string_view artist, std::string_view title) {
  constexpr std::string_view separator = " - ";
  for (auto at = stem.find(separator); at != std::string_view::npos;
       at = stem.find(separator, at + 1)) {
    if (artists_match(artist, stem.substr(0, at)) &&
        titles_match(title, stem.substr(at + separator.size()))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view format_name(LyricFormat format) {
  switch (format) {
    case LyricFormat::lrc:
      return "lrc";
    case LyricFormat::ttml:
      return "ttml";
    case LyricFormat::lyricsfile:
      return "lyricsfile";
    case LyricFormat::text:
      return "text";
  }
  return "text";
}

std::optional<LyricFormat> lyric_file_format(std::string_view file_name) {
  constexpr std::array<LyricFormat, 3> formats = {LyricFormat::lrc, LyricFormat::ttml,
                                                  LyricFormat::lyricsfile};
  const auto rank = lyric_extension_rank(split_extension(file_name).extension);
  if (!rank) return std::nullopt;
  // The order of formats must follow that of the extensions in lyric_extension_rank, since the
  // rank is the index here.
  return formats.at(static_cast<std::size_t>(*rank));
}

std::vector<std::string> sidecar_names(std::string_view track_name,
                                       const std::vector<std::string>& folder_names) {
  const std::string_view track_stem = split_extension(track_name).stem;
  const std::string track_key = caseless(track_stem);
  std::vector<RankedName> ranked;
  for (const auto& name : folder_names) {
    const auto [stem, extension] = split_extension(name);
    const auto extension_rank = lyric_extension_rank(extension);
    // The track's own name is left out, which matters when the track itself ends in a lyric
    // extension.
    if (!extension_rank || name == track_name || caseless(stem) != track_key) continue;
    // For Song.flac, "Song.lrc" gets {0, 0}, "song.LRC" {0, 1} and "Song.ttml" {1, 0}, so the
    // extension weighs more than exact letters.
    ranked.push_back({{*extension_rank, stem == track_stem ? 0 : 1}, name});
  }
  return names_in_order(std::move(ranked));
}

std::vector<std::string> lyric_folder_names(std::string_view artist, std::string_view title,
                                            const std::vector<std::string>& folder_names) {
  // A title with no letters or digits would match every file named without them.
  if (normalize_text(base_title(title)).empty()) return {};
  // One more than the highest extension rank, so a match by title alone sorts after each match by
  // artist and title.
  constexpr int title_only_rank = 3;
  std::vector<RankedName> ranked;
  for (const auto& name : folder_names) {
    const auto [stem, extension] = split_extension(name);
    const auto extension_rank = lyric_extension_rank(extension);
    if (!extension_rank) continue;
    if (is_artist_and_title(stem, artist, title)) {
      ranked.push_back({{*extension_rank, 0}, name});
    } else if (*extension_rank == 0 && titles_match(title, stem)) {
      ranked.push_back({{title_only_rank, 0}, name});
    }
  }
  return names_in_order(std::move(ranked));
}

}  // namespace mirl::lyric_files
