#include "host/media/artwork.h"

#include <utility>

namespace mirl::media {
namespace {

bool starts_with_bytes(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

}  // namespace

bool is_accepted_image_type(std::string_view type) {
  return type == "image/jpeg" || type == "image/png" || type == "image/gif" || type == "image/webp";
}

std::optional<std::string_view> sniff_image_type(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (starts_with_bytes(bytes, "GIF87a"sv) || starts_with_bytes(bytes, "GIF89a"sv)) {
    return "image/gif";
  }
  if (bytes.size() >= 12 && starts_with_bytes(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  return std::nullopt;
}

std::optional<std::string> choose_image_type(const std::optional<std::string>& declared_type,
                                             std::string_view bytes) {
  if (declared_type && !declared_type->empty()) {
    if (!is_accepted_image_type(*declared_type)) return std::nullopt;
    return *declared_type;
  }
  if (const auto sniffed = sniff_image_type(bytes)) return std::string(*sniffed);
  if (declared_type) return "image/jpeg";
  return std::nullopt;
}

std::optional<Picture> check_picture(RawPicture raw) {
  if (raw.bytes.empty() || raw.bytes.size() > artwork_size_limit) return std::nullopt;
  auto type = choose_image_type(raw.declared_type, raw.bytes);
  if (!type) return std::nullopt;
  return Picture{std::move(*type), std::move(raw.bytes)};
}

}  // namespace mirl::media
