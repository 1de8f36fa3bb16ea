#pragma once

// Turns a player's artwork address (MPRIS "mpris:artUrl") into a data URL the page can show
// directly: the MPRIS stand-in for a session's thumbnail stream. The session calls it after
// checking that the track it was asked about is still the one playing; the picture then passes
// the media rules' checks (host/media/artwork.h).
//
// Every failure, of whatever kind, is "no picture": nothing here reports an error.
//
// https:// is read only through a downloader handed in (host/media/mpris/art_url_https.h), so
// that a program which never shows artwork, the probe, does not load libcurl at all.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/media/artwork.h"

namespace mirl::media::mpris {

struct ArtworkFetchSettings;

// Reads an https:// address with the settings' authorities and time-outs; nothing when the
// address is not https:// or cannot be read (see download_https_url).
using HttpsDownloader = std::optional<RawPicture> (*)(std::string_view https_url,
                                                      const ArtworkFetchSettings& settings);

// How an https:// picture is downloaded. The defaults are the production ones: the system's
// certificate authorities and short time-outs so a dead server cannot hold a worker for long.
// TLS verification is always on; tests only swap in their own authority.
struct ArtworkFetchSettings {
  std::string ca_file;  // PEM file of trusted authorities; empty means the system's.
  std::chrono::milliseconds connect_timeout{4000};
  std::chrono::milliseconds total_timeout{10000};
  // None: an https:// address gives no picture, like any other address that cannot be read.
  HttpsDownloader download_https = nullptr;
};

// The one entry point: "data:{type};base64,{standard padded Base64}" for a file://, data: or
// (given a downloader) https:// address naming an accepted picture of 1 to `artwork_size_limit`
// bytes; nothing for every other address (http, ftp, file:// with a host, ...), an unreadable or
// unsuitable source, an unaccepted type or a size out of bounds. Blocks for up to the settings'
// total time-out on https://, so call it from a worker thread.
std::optional<std::string> artwork_data_url(std::string_view art_url,
                                            const ArtworkFetchSettings& settings = {});

// --- The pieces underneath, each usable and testable on its own. ---

// "data:" + type + ";base64," + bytes in GLib's Base64 (RFC 4648, "=" padded, one line).
std::string make_data_url(std::string_view type, std::string_view bytes);

// Whether `url` starts with `scheme` and a colon, the scheme's case ignored.
bool has_scheme(std::string_view url, std::string_view scheme);

// The media type of a Content-Type or data: header: what precedes any ";", without the white
// space around it. Its case is kept, since only the exact lower-case names are accepted.
std::string bare_media_type(std::string_view header);

// Readers. Each reads at most `artwork_size_limit + 1` bytes and gives nothing when the
// address is not of its kind or cannot be read.
//
// file:///path (no host): only a regular file is read; FIFOs, devices and directories are
// refused without blocking.
std::optional<RawPicture> read_file_url(std::string_view file_url);
// data:[type][;params][;base64],payload: percent-encoded or Base64 (malformed gives nothing).
std::optional<RawPicture> decode_data_url(std::string_view data_url);

}  // namespace mirl::media::mpris
