#pragma once

#include <string>
#include <string_view>

namespace mirl::config {

// Who the program is; the identifier also names the per-user data folder.
inline constexpr std::string_view product_name = "Mirl";
inline constexpr std::string_view version = "0.1.5";
inline constexpr std::string_view identifier = "com.mirl.desktop";
inline constexpr std::string_view description = "A Windows music and lyrics companion";

// The one window, sizes in logical pixels.
struct WindowSettings {
  std::string_view label = "main";
  std::string_view title = "Mirl";
  int width = 1200;
  int height = 800;
  int min_width = 800;
  int min_height = 600;
  // #101112, the page's own root background, so nothing lighter shows before it paints.
  unsigned char red = 0x10;
  unsigned char green = 0x11;
  unsigned char blue = 0x12;
};
inline constexpr WindowSettings window{};

// The embedded documents live under this scheme and host; the index is the start document.
inline constexpr std::string_view document_scheme = "mirl";
inline constexpr std::string_view document_host = "app";
inline constexpr std::string_view start_document = "mirl://app/index.html";

// The command bridge travels over WebKit's script messages, which have no address of their
// own; this is the origin that stands for it in connect-src. The scheme handler answers 404
// for every host but "app", so admitting it opens nothing.
inline constexpr std::string_view ipc_origin = "mirl://ipc";

// The base addresses of the three lyric services the page calls itself.
struct ServiceAddresses {
  std::string lrclib;
  std::string amll_ttml_db;
  std::string liriqo;
};

// The compiled addresses.
ServiceAddresses default_service_addresses();

// The compiled addresses, each replaced by its MIRL_TEST_SERVICE_* variable when a test sets
// one to a plain http(s) address; anything else there is ignored.
ServiceAddresses service_addresses_from_environment();

// "https://host[:port]" of an http(s) address, or empty when the text is not one.
std::string origin_of(std::string_view address);

// The page's content security policy in its written form.
std::string content_security_policy(const ServiceAddresses& services);

}  // namespace mirl::config
