#pragma once

#include <optional>
#include <string>
#include <string_view>

// The environment variables that only tests set, each named once here. Without them the app runs
// exactly as compiled; nothing the page sends can set them.
namespace mirl::test_overrides {

// A PEM file of authorities to trust for the catalogs and https:// artwork, so a local fake
// server's throw-away authority passes; verification itself stays on.
inline constexpr const char* ca_file_variable = "MIRL_TEST_CA_FILE";
// Base addresses of the two catalogs the host calls.
inline constexpr const char* lrcmux_address_variable = "MIRL_TEST_CATALOG_LRCMUX";
inline constexpr const char* betterlyrics_address_variable = "MIRL_TEST_CATALOG_BETTERLYRICS";
// Base addresses of the three services the page calls itself.
inline constexpr const char* lrclib_address_variable = "MIRL_TEST_SERVICE_LRCLIB";
inline constexpr const char* amll_address_variable = "MIRL_TEST_SERVICE_AMLL";
inline constexpr const char* liriqo_address_variable = "MIRL_TEST_SERVICE_LIRIQO";
// "1": WebKitWebDriver may drive the window.
inline constexpr const char* allow_automation_variable = "MIRL_ALLOW_AUTOMATION";
// "1": the start document waits until standard input is written to or closed.
inline constexpr const char* hold_load_variable = "MIRL_TEST_HOLD_LOAD";
// A program the web sandbox check runs in place of bubblewrap: a test names one that fails.
inline constexpr const char* bubblewrap_variable = "MIRL_TEST_BUBBLEWRAP";

// The variable's value when it is a plain http(s) address (config::origin_of), so that it can
// only ever name a server, never smuggle policy text or another scheme in; nothing otherwise.
std::optional<std::string> address_from(const char* variable);

// The variable's value when it is set and not empty.
std::optional<std::string> text_from(const char* variable);

// Whether the variable is set to exactly `value`.
bool is_set_to(const char* variable, std::string_view value);

}  // namespace mirl::test_overrides
