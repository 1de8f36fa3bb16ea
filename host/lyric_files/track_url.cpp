/*
 * Turns a track URL into a local path or refuses it. NULs are looked for before GLib gets the URL
 * as a C string, which would end at the first one. Climbing is checked after decoding, when %2e%2e
 * has become "..".
 */
#include "host/lyric_files/track_url.h"

#include <glib.h>

#include <algorithm>

#include "host/glib_handles.h"

namespace mirl::lyric_files {
namespace {

bool names_a_nul(std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return true;
  std::string lowered(url);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return lowered.find("%00") != std::string::npos;
}

bool is_file_scheme(const std::string& url) {
  const CharPtr scheme(g_uri_parse_scheme(url.c_str()));
  return scheme && g_ascii_strcasecmp(scheme.get(), "file") == 0;
}

bool climbs_up(std::string_view path) {
  std::size_t from = 0;
  while (from <= path.size()) {
    // Without another slash the segment runs to the end. "/a/.." splits into "", "a" and "..", so
    // it climbs; "Song...ogg" does not.
    const std::size_t slash = std::min(path.find('/', from), path.size());
    if (path.substr(from, slash - from) == "..") return true;
    from = slash + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> track_path_from_url(std::string_view url) {
  if (names_a_nul(url)) return std::nullopt;
  const std::string text(url);
  if (!is_file_scheme(text)) return std::nullopt;
  gchar* raw_host = nullptr;
  const CharPtr path(g_filename_from_uri(text.c_str(), &raw_host, nullptr));
  const CharPtr host(raw_host);
  if (!path || (host && std::string_view(host.get()) != "localhost")) return std::nullopt;
  const std::string_view decoded(path.get());
  if (!decoded.starts_with('/') || climbs_up(decoded)) return std::nullopt;
  return std::string(decoded);
}

}  // namespace mirl::lyric_files
