#pragma once

// The checks every backend applies to a track's picture before the page may show it: its size
// and its type. Platform-free; how a backend gets the bytes is its own business.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirl::media {

// A picture of 1 to this many bytes is shown; an empty or larger one is not. One byte more than
// this is the most a backend ever needs to read, which is enough to tell "too large".
inline constexpr std::size_t artwork_size_limit = 2'000'000;

// Bytes as they came from a source, before any check. `declared_type` is the media type the
// source named (data: URL, HTTP Content-Type without parameters, a stream's content type):
// absent when the source has no such notion (files), empty when it has one but left it blank.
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

}  // namespace mirl::media
