#include "host/media/mpris/art_url.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <utility>

#include "host/glib_handles.h"

namespace mirl::media::mpris {
namespace {

// The most bytes ever taken from a source: one past the limit tells "too large" apart.
constexpr std::size_t read_bound = artwork_size_limit + 1;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// GLib takes C strings; an embedded NUL would silently cut the address short.
std::optional<std::string> c_string(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// --- file:// ---

// Reads until end of file or `max_bytes`, whichever comes first.
std::optional<std::string> read_at_most(int fd, std::size_t max_bytes) {
  std::string bytes;
  std::array<char, std::size_t{64} * 1024> chunk{};
  while (bytes.size() < max_bytes) {
    const std::size_t wanted = std::min(chunk.size(), max_bytes - bytes.size());
    const ssize_t got = read(fd, chunk.data(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

// The path is checked before opening, so a FIFO or device is never opened at all, and again on
// the open descriptor, so swapping the path in between gains nothing. O_NONBLOCK keeps even that
// window from hanging on a FIFO.
std::optional<std::string> read_regular_file(const char* path, std::size_t max_bytes) {
  struct stat named {};
  if (stat(path, &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
  const FileDescriptor fd(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return std::nullopt;
  return read_at_most(fd.get(), max_bytes);
}

// --- data: ---

// Base64 text of `bytes` bytes, with padding.
constexpr std::size_t base64_length(std::size_t bytes) {
  return (bytes + 2) / 3 * 4;
}

// The longest payload worth decoding: the Base64 of one byte too many, every character
// percent-encoded.
constexpr std::size_t data_payload_bound = 3 * base64_length(read_bound);

struct DataHeader {
  std::string media_type;
  bool base64 = false;
};

DataHeader parse_data_header(std::string_view header) {
  DataHeader parsed;
  const auto last_semicolon = header.rfind(';');
  if (last_semicolon != std::string_view::npos &&
      g_ascii_strcasecmp(std::string(trim_ascii_space(header.substr(last_semicolon + 1))).c_str(),
                         "base64") == 0) {
    parsed.base64 = true;
  }
  parsed.media_type = bare_media_type(header);
  return parsed;
}

bool is_base64_character(char c) {
  return g_ascii_isalnum(c) != 0 || c == '+' || c == '/';
}

// Forgiving Base64, as browsers read data: URLs: white space is ignored and padding may be left
// off, but any other stray character makes the whole payload malformed. GLib's decoder would
// skip such characters silently, so the text is checked first and decoded only when sound.
std::optional<std::string> decode_base64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(clean),
               [](char c) { return !is_ascii_space(c); });
  if (clean.size() % 4 == 0) {
    for (int i = 0; i < 2 && !clean.empty() && clean.back() == '='; ++i) clean.pop_back();
  }
  if (clean.size() % 4 == 1 || !std::all_of(clean.begin(), clean.end(), is_base64_character)) {
    return std::nullopt;
  }
  if (clean.size() * 3 / 4 > read_bound) return std::nullopt;
  clean.append((4 - clean.size() % 4) % 4, '=');
  gsize decoded_size = 0;
  const GOwned<guchar> decoded(g_base64_decode(clean.c_str(), &decoded_size));
  if (!decoded) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(decoded.get()), decoded_size);
}

std::optional<std::string> percent_decode(std::string_view text) {
  const BytesPtr decoded(
      g_uri_unescape_bytes(text.data(), static_cast<gssize>(text.size()), nullptr, nullptr));
  if (!decoded) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(decoded.get(), &size));
  return std::string(data == nullptr ? "" : data, size);
}

}  // namespace

std::string make_data_url(std::string_view type, std::string_view bytes) {
  const GOwned<gchar> base64(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  std::string url = "data:";
  url.append(type).append(";base64,").append(base64 ? base64.get() : "");
  return url;
}

bool has_scheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         g_ascii_strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

std::string bare_media_type(std::string_view header) {
  return std::string(trim_ascii_space(header.substr(0, header.find(';'))));
}

std::optional<RawPicture> read_file_url(std::string_view file_url) {
  const auto url = c_string(file_url);
  if (!url || !has_scheme(*url, "file")) return std::nullopt;
  gchar* host_out = nullptr;
  const GOwned<gchar> path(g_filename_from_uri(url->c_str(), &host_out, nullptr));
  const GOwned<gchar> host(host_out);
  // A host names another machine's file; only this machine's files are read.
  if (!path || (host && *host.get() != '\0')) return std::nullopt;
  auto bytes = read_regular_file(path.get(), read_bound);
  if (!bytes) return std::nullopt;
  return RawPicture{std::nullopt, std::move(*bytes)};
}

std::optional<RawPicture> decode_data_url(std::string_view data_url) {
  if (!has_scheme(data_url, "data")) return std::nullopt;
  const std::string_view rest = data_url.substr(5);
  const auto comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view payload = rest.substr(comma + 1);
  if (payload.size() > data_payload_bound) return std::nullopt;
  auto header = parse_data_header(rest.substr(0, comma));
  auto bytes = percent_decode(payload);
  if (bytes && header.base64) bytes = decode_base64(*bytes);
  if (!bytes) return std::nullopt;
  return RawPicture{std::move(header.media_type), std::move(*bytes)};
}

std::optional<std::string> artwork_data_url(std::string_view art_url,
                                            const ArtworkFetchSettings& settings) {
  std::optional<RawPicture> raw;
  if (has_scheme(art_url, "file")) {
    raw = read_file_url(art_url);
  } else if (has_scheme(art_url, "data")) {
    raw = decode_data_url(art_url);
  } else if (has_scheme(art_url, "https") && settings.download_https != nullptr) {
    raw = settings.download_https(art_url, settings);
  }
  if (!raw) return std::nullopt;
  auto picture = check_picture(std::move(*raw));
  if (!picture) return std::nullopt;
  return make_data_url(picture->type, picture->bytes);
}

}  // namespace mirl::media::mpris
