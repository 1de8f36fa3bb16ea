#include "host/media/mpris/art_url_https.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "host/curl_handles.h"

namespace mirl::media::mpris {
namespace {

struct Download {
  std::string body;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user_data) {
  auto* download = static_cast<Download*>(user_data);
  const std::size_t length = size * count;
  // Stopping here, before the body passes the limit, ends the transfer with a write error.
  if (length > artwork_size_limit - download->body.size()) return 0;
  download->body.append(data, length);
  return length;
}

bool configure(CURL* curl, const std::string& url, const ArtworkFetchSettings& settings,
               Download& download) {
  const std::array results{
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str()),
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https"),
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https"),
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L),
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L),
      // An error status ends the transfer at its headers instead of reading an error page.
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L),
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L),
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L),
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L),
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(settings.connect_timeout.count())),
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count())),
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(artwork_size_limit)),
      curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mirl"),
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body),
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download),
      settings.ca_file.empty() ? CURLE_OK
                               : curl_easy_setopt(curl, CURLOPT_CAINFO, settings.ca_file.c_str()),
  };
  return std::all_of(results.begin(), results.end(),
                     [](CURLcode result) { return result == CURLE_OK; });
}

// The media type of a Content-Type header, without parameters; absent when there is no header,
// so that only the bytes decide then.
std::optional<std::string> content_media_type(CURL* curl) {
  const char* content_type = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type) != CURLE_OK ||
      content_type == nullptr) {
    return std::nullopt;
  }
  return bare_media_type(content_type);
}

}  // namespace

std::optional<RawPicture> download_https_url(std::string_view https_url,
                                             const ArtworkFetchSettings& settings) {
  // libcurl takes a C string; an embedded NUL would silently cut the address short.
  if (https_url.find('\0') != std::string_view::npos || !has_scheme(https_url, "https")) {
    return std::nullopt;
  }
  const std::string url(https_url);
  if (!curl_ready()) return std::nullopt;
  const EasyHandle curl(curl_easy_init());
  Download download;
  if (!curl || !configure(curl.get(), url, settings, download)) return std::nullopt;
  if (curl_easy_perform(curl.get()) != CURLE_OK) return std::nullopt;
  long status = 0;
  if (curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    return std::nullopt;
  }
  return RawPicture{content_media_type(curl.get()), std::move(download.body)};
}

}  // namespace mirl::media::mpris
