#pragma once

// Turns a player's artwork address (MPRIS "mpris:artUrl") into a data URL the page can show
// directly. Platform-free: it needs only GLib and libcurl, so the session source calls it after
// checking that the track it was asked about is still the one playing.
//
// Build: link the static library `mirl_artwork` (host/media/CMakeLists.txt); it brings
// GIO and libcurl with it.
//
// Every failure, of whatever kind, is "no picture": nothing here reports an error.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirl::media {

// A picture of 1 to this many bytes is shown; an empty or larger one is not. One byte more than
// this is the most ever read from a file or the network, which is enough to tell "too large".
inline constexpr std::size_t artwork_size_limit = 2'000'000;

// How an https:// picture is downloaded. The defaults are the production ones: the system's
// certificate authorities and short time-outs so a dead server cannot hold a worker for long.
// TLS verification is always on; tests only swap in their own authority.
struct ArtworkFetchSettings {
  std::string ca_file;  // PEM file of trusted authorities; empty means the system's.
  std::chrono::milliseconds connect_timeout{4000};
  std::chrono::milliseconds total_timeout{10000};
};

// The one entry point: "data:{type};base64,{standard padded Base64}" for a file://, data: or
// https:// address naming an accepted picture of 1 to `artwork_size_limit` bytes; nothing for
// every other address (http, ftp, file:// with a host, ...), an unreadable or unsuitable source,
// an unaccepted type or a size out of bounds. Blocks for up to the settings' total time-out on
// https://, so call it from a worker thread.
std::optional<std::string> artwork_data_url(std::string_view art_url,
                                            const ArtworkFetchSettings& settings = {});

// --- The pieces underneath, each usable and testable on its own. ---

// Bytes as they came from a source, before any check. `declared_type` is the media type the
// source named (data: URL, HTTP Content-Type without parameters): absent when the source has
// no such notion (files), empty when it has one but left it blank.
struct RawPicture {
  std::optional<std::string> declared_type;
  std::string bytes;
};

// A picture that passed every check: an accepted type and 1 to `artwork_size_limit` bytes.
struct Picture {
  std::string type;
  std::string bytes;
};

// Whether `type` is exactly one of "image/jpeg", "image/png", "image/gif", "image/webp".
bool is_accepted_image_type(std::string_view type);

// The media type the magic bytes announce (JPEG, PNG, GIF87a/89a, WebP), or nothing.
std::optional<std::string_view> sniff_image_type(std::string_view bytes);

// The type a picture is shown with. A named type wins but must be accepted as written; a blank
// one falls back to the bytes' own type, then to "image/jpeg"; with no named type at all (a
// file) only the bytes decide, so a file that is not a picture is never shown.
std::optional<std::string> choose_image_type(const std::optional<std::string>& declared_type,
                                             std::string_view bytes);

// Applies the size bounds and the type choice.
std::optional<Picture> check_picture(RawPicture raw);

// "data:" + type + ";base64," + bytes in GLib's Base64 (RFC 4648, "=" padded, one line).
std::string make_data_url(std::string_view type, std::string_view bytes);

// Readers. Each reads at most `artwork_size_limit + 1` bytes and gives nothing when the
// address is not of its kind or cannot be read.
//
// file:///path (no host): only a regular file is read; FIFOs, devices and directories are
// refused without blocking.
std::optional<RawPicture> read_file_url(std::string_view file_url);
// data:[type][;params][;base64],payload: percent-encoded or Base64 (malformed gives nothing).
std::optional<RawPicture> decode_data_url(std::string_view data_url);
// https:// only, redirects only to https://, status 200 required.
std::optional<RawPicture> download_https_url(std::string_view https_url,
                                             const ArtworkFetchSettings& settings);

}  // namespace mirl::media
