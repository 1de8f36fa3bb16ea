#pragma once

#include <optional>
#include <string>
#include <string_view>

// The environment variables that only tests set. Their names exist only in a build made for tests
// (the CMake option MIRL_TEST_HOOKS); any other build holds none of them and reads none, so an
// installed app runs exactly as compiled whatever its environment. Nothing the page sends can set
// them either.
namespace mirl::test_overrides {

enum Variable {
  // A PEM file of authorities to trust for the catalogs and https:// artwork, so a local fake
  // server's throw-away authority passes; verification itself stays on.
  ca_file_variable,
  // Base addresses of the two catalogs the host calls.
  lrcmux_address_variable,
  betterlyrics_address_variable,
  // Base addresses of the three services the page calls itself.
  lrclib_address_variable,
  amll_address_variable,
  liriqo_address_variable,
  // "1": WebKitWebDriver may drive the window.
  allow_automation_variable,
  // "1": the start document waits until standard input is written to or closed.
  hold_load_variable,
  // A program the web sandbox check runs in place of bubblewrap: a test names one that fails.
  bubblewrap_variable,
  // "1": no notice that the app runs as root, for the cases that run as root only because their
  // machine does and read the status line word for word.
  quiet_root_variable,
};

// Whether this build reads the variables at all.
bool hooks_built_in();

// The variable's name in the environment, for a test to set; nullptr in a build without hooks.
const char* name_of(Variable variable);

// The variable's value when it is a plain http(s) address (config::origin_of), so that it can
// only ever name a server, never smuggle policy text or another scheme in; nothing otherwise.
std::optional<std::string> address_from(Variable variable);

// The variable's value when it is set and not empty.
std::optional<std::string> text_from(Variable variable);

// Whether the variable is set to exactly `value`.
bool is_set_to(Variable variable, std::string_view value);

}  // namespace mirl::test_overrides
