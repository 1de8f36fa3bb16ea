#include "host/catalog/catalog_client.h"

#include <curl/curl.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/catalog/utf8.h"
#include "host/curl_handles.h"

namespace mirl::catalog {

namespace {

constexpr std::string_view invalid_query_text = "Invalid lyric query";
constexpr std::string_view busy_text = "Catalog requests busy";
constexpr std::string_view client_unavailable_text = "Catalog client unavailable";
constexpr std::string_view unknown_catalog_text = "Unknown lyric catalog";
constexpr std::string_view invalid_destination_text = "Invalid catalog destination";
constexpr std::string_view request_failed_text = "Catalog request failed or timed out";
constexpr std::string_view too_large_text = "Catalog response too large";
constexpr std::string_view interrupted_text = "Catalog response interrupted";
constexpr std::string_view not_utf8_text = "Invalid catalog text";

constexpr std::size_t max_query_bytes = 1000;
constexpr double max_duration = 36000;
constexpr long status_ok = 200;

Failure fail(std::string_view text) {
  return Failure{std::string(text)};
}

// ---- Argument checks ----------------------------------------------------------------------

// A NUL byte cannot travel through curl's URL API, which takes C strings: the value would be cut
// short and a different query sent. No player reports such a title, so it is refused outright.
bool is_valid_query_text(const std::string& text, bool may_be_empty) {
  return (may_be_empty || !text.empty()) && text.size() <= max_query_bytes &&
         text.find('\0') == std::string::npos;
}

bool is_valid_query(const CatalogRequest& request) {
  return is_valid_query_text(request.title, false) && is_valid_query_text(request.artist, false) &&
         is_valid_query_text(request.album, true) && std::isfinite(request.duration) &&
         request.duration > 0 && request.duration <= max_duration;
}

// ---- Where a request goes -----------------------------------------------------------------

struct QueryPair {
  std::string_view key;
  std::string value;
};

struct CatalogTarget {
  std::string_view address;
  std::string_view path;
  std::vector<QueryPair> query;
};

// Whole seconds, halves away from zero, as the catalogs index durations.
std::string duration_text(double duration) {
  return std::to_string(std::llround(duration));
}

std::optional<CatalogTarget> find_catalog(const CatalogRequest& request,
                                          const CatalogSettings& settings) {
  if (request.source == "lrcmux") {
    return CatalogTarget{settings.lrcmux_address,
                         "/get",
                         {{"title", request.title},
                          {"artist", request.artist},
                          {"album", request.album},
                          {"duration", duration_text(request.duration)},
                          {"format", "json"},
                          {"level", "word"},
                          {"strict", "true"}}};
  }
  if (request.source == "betterlyrics") {
    return CatalogTarget{settings.betterlyrics_address,
                         "/getLyrics",
                         {{"s", request.title},
                          {"a", request.artist},
                          {"al", request.album},
                          {"d", duration_text(request.duration)}}};
  }
  return std::nullopt;
}

std::string join_address(std::string_view address, std::string_view path) {
  if (address.ends_with('/')) {
    address.remove_suffix(1);
  }
  std::string joined(address);
  joined += path;
  return joined;
}

// The form-encoding (blanks as "+") is libcurl's; nothing is encoded by hand.
UrlHandle catalog_url(const CatalogTarget& target) {
  UrlHandle url(curl_url());
  if (!url) return nullptr;
  const std::string address = join_address(target.address, target.path);
  if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return nullptr;
  for (const QueryPair& pair : target.query) {
    const std::string part = std::string(pair.key) + "=" + pair.value;
    if (curl_url_set(url.get(), CURLUPART_QUERY, part.c_str(),
                     CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK) {
      return nullptr;
    }
  }
  return url;
}

// ---- Reading the answer -------------------------------------------------------------------

// Why the transfer was stopped on purpose, as opposed to failing on its own.
enum class Stop { none, status_not_ok, too_large };

// What the curl callbacks learn while one answer arrives.
struct Reception {
  CURL* handle = nullptr;
  bool headers_done = false;
  long status = 0;
  Stop stop = Stop::none;
  std::string body;
  // An exception may not unwind through libcurl's C frames; it is carried past them instead.
  std::exception_ptr error;
};

bool is_end_of_headers(std::string_view line) {
  return line == "\r\n" || line == "\n";
}

// Returns false to stop the transfer before any of the body is read.
bool accept_headers(Reception& reception) {
  reception.headers_done = true;
  if (reception.status != status_ok) {
    reception.stop = Stop::status_not_ok;
    return false;
  }
  curl_off_t announced = -1;
  if (curl_easy_getinfo(reception.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
          CURLE_OK &&
      announced > static_cast<curl_off_t>(max_catalog_body)) {
    reception.stop = Stop::too_large;
    return false;
  }
  return true;
}

std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reception = *static_cast<Reception*>(user);
  const std::size_t length = size * count;
  // Header lines are parsed by libcurl; only the end of the final block matters here. Trailers
  // come after it and are ignored.
  if (reception.headers_done || !is_end_of_headers({data, length})) return length;
  long status = 0;
  curl_easy_getinfo(reception.handle, CURLINFO_RESPONSE_CODE, &status);
  // An informational answer (1xx) is followed by the real one.
  if (status < status_ok) return length;
  reception.status = status;
  return accept_headers(reception) ? length : 0;
}

std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& reception = *static_cast<Reception*>(user);
  const std::size_t length = size * count;
  if (reception.body.size() + length > max_catalog_body) {
    reception.stop = Stop::too_large;
    return 0;
  }
  try {
    reception.body.append(data, length);
  } catch (...) {
    reception.error = std::current_exception();
    return 0;
  }
  return length;
}

Result<CatalogAnswer> conclude(CURLcode code, Reception& reception) {
  if (reception.stop == Stop::status_not_ok) {
    return CatalogAnswer{static_cast<int>(reception.status), ""};
  }
  if (reception.stop == Stop::too_large) return fail(too_large_text);
  if (code != CURLE_OK || !reception.headers_done) {
    return fail(reception.headers_done ? interrupted_text : request_failed_text);
  }
  if (!is_valid_utf8(reception.body)) return fail(not_utf8_text);
  return CatalogAnswer{static_cast<int>(reception.status), std::move(reception.body)};
}

// ---- The transfer's options ---------------------------------------------------------------

template <typename Value>
bool set_option(CURL* handle, CURLoption option, Value value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// What every request of the client does, whatever the settings: HTTPS only, no redirects, no
// content encoding asked for (so the size limit counts the bytes as they arrive), and no
// signals, which are unsafe with several transfers on several threads.
bool apply_fixed_options(CURL* handle) {
  return set_option(handle, CURLOPT_PROTOCOLS_STR, "https") &&
         set_option(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") &&
         set_option(handle, CURLOPT_FOLLOWLOCATION, 0L) &&
         set_option(handle, CURLOPT_NOSIGNAL, 1L) && set_option(handle, CURLOPT_HTTPGET, 1L) &&
         set_option(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

bool apply_settings(CURL* handle, const CatalogSettings& settings) {
  const bool applied =
      set_option(handle, CURLOPT_USERAGENT, settings.user_agent.c_str()) &&
      set_option(handle, CURLOPT_CONNECTTIMEOUT_MS,
                 static_cast<long>(settings.connect_timeout.count())) &&
      set_option(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.overall_timeout.count()));
  if (!applied || settings.ca_file.empty()) return applied;
  return set_option(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
}

bool apply_reception(CURL* handle, Reception& reception) {
  return set_option(handle, CURLOPT_HEADERFUNCTION, receive_header) &&
         set_option(handle, CURLOPT_HEADERDATA, &reception) &&
         set_option(handle, CURLOPT_WRITEFUNCTION, receive_body) &&
         set_option(handle, CURLOPT_WRITEDATA, &reception);
}

Result<CatalogAnswer> send_request(CURLU* url, const CatalogSettings& settings) {
  const EasyHandle easy(curl_easy_init());
  if (!easy) return fail(request_failed_text);
  Reception reception;
  reception.handle = easy.get();
  if (!apply_fixed_options(easy.get()) || !apply_settings(easy.get(), settings) ||
      !apply_reception(easy.get(), reception) || !set_option(easy.get(), CURLOPT_CURLU, url)) {
    return fail(request_failed_text);
  }
  const CURLcode code = curl_easy_perform(easy.get());
  if (reception.error) std::rethrow_exception(reception.error);
  return conclude(code, reception);
}

// ---- Building the client ------------------------------------------------------------------

bool speaks_https() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info == nullptr || (info->features & CURL_VERSION_SSL) == 0) return false;
  for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
    if (std::string_view(*protocol) == "https") return true;
  }
  return false;
}

bool is_readable_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && std::ifstream(path).good();
}

// Tries the options of a request once, so a libcurl that lacks one fails when the client is
// built rather than on every call.
bool accepts_options(const CatalogSettings& settings) {
  const EasyHandle probe(curl_easy_init());
  return probe && apply_fixed_options(probe.get()) && apply_settings(probe.get(), settings);
}

// ---- The process's one client and gate ----------------------------------------------------

const Result<CatalogClient>& shared_client() {
  static const Result<CatalogClient> client =
      CatalogClient::create(catalog_settings_from_environment());
  return client;
}

CatalogGate& shared_gate() {
  static CatalogGate gate;
  return gate;
}

}  // namespace

Result<CatalogClient> CatalogClient::create(CatalogSettings settings) {
  if (!curl_ready()) return Failure{"libcurl could not be initialised"};
  if (!speaks_https()) return Failure{"libcurl speaks no HTTPS"};
  if (!settings.ca_file.empty() && !is_readable_file(settings.ca_file)) {
    return Failure{"the CA file cannot be read"};
  }
  if (!accepts_options(settings)) return Failure{"libcurl refuses the catalog options"};
  return CatalogClient(std::move(settings));
}

Result<CatalogAnswer> CatalogClient::fetch(const CatalogRequest& request) const {
  const std::optional<CatalogTarget> target = find_catalog(request, settings_);
  if (!target) return fail(unknown_catalog_text);
  const UrlHandle url = catalog_url(*target);
  if (!url) return fail(invalid_destination_text);
  return send_request(url.get(), settings_);
}

Result<CatalogAnswer> answer_catalog_call(const CatalogRequest& request, CatalogGate& gate,
                                          const CatalogClientSource& client) {
  if (!is_valid_query(request)) return fail(invalid_query_text);
  const std::optional<CatalogGate::Slot> slot = gate.try_take();
  if (!slot) return fail(busy_text);
  const Result<CatalogClient>& built = client();
  if (!built.ok()) return fail(client_unavailable_text);
  return built.value().fetch(request);
}

Result<CatalogAnswer> lyric_catalog(const CatalogRequest& request) {
  return answer_catalog_call(request, shared_gate(), shared_client);
}

}  // namespace mirl::catalog
