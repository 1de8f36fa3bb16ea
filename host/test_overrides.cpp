/*
 * Reads the test variables from the environment, or nothing at all when built without
 * MIRL_TEST_HOOKS. address_from, text_from and is_set_to all go through environment_value, which
 * is the one place where the two builds differ for them: without hooks it answers nullptr, the
 * same as for an unset variable.
 */
#include "host/test_overrides.h"

#include <cstdlib>

#include "host/app_config.h"

namespace mirl::test_overrides {
namespace {

#ifdef MIRL_TEST_HOOKS
const char* environment_value(Variable variable) {
  // Tests set these before the app starts, and the app never changes its own environment, so any
  // thread may read them.
  return std::getenv(name_of(variable));  // NOLINT(concurrency-mt-unsafe)
}
#else
const char* environment_value(Variable /*variable*/) {
  return nullptr;
}
#endif

}  // namespace

bool hooks_built_in() {
#ifdef MIRL_TEST_HOOKS
  return true;
#else
  return false;
#endif
}

const char* name_of(Variable variable) {
#ifdef MIRL_TEST_HOOKS
  // Has no default, so a compiler can warn when a new Variable lacks its name; getenv must not be
  // handed the nullptr below.
  switch (variable) {
    case ca_file_variable:
      return "MIRL_TEST_CA_FILE";
    case lrcmux_address_variable:
      return "MIRL_TEST_CATALOG_LRCMUX";
    case betterlyrics_address_variable:
      return "MIRL_TEST_CATALOG_BETTERLYRICS";
    case lrclib_address_variable:
      return "MIRL_TEST_SERVICE_LRCLIB";
    case amll_address_variable:
      return "MIRL_TEST_SERVICE_AMLL";
    case liriqo_address_variable:
      return "MIRL_TEST_SERVICE_LIRIQO";
    case allow_automation_variable:
      return "MIRL_ALLOW_AUTOMATION";
    case hold_load_variable:
      return "MIRL_TEST_HOLD_LOAD";
    case bubblewrap_variable:
      return "MIRL_TEST_BUBBLEWRAP";
    case quiet_root_variable:
      return "MIRL_TEST_QUIET_ROOT";
  }
#endif
  // Without hooks this is the parameter's only use and keeps the compiler from warning about it.
  static_cast<void>(variable);
  return nullptr;
}

std::optional<std::string> address_from(Variable variable) {
  const char* value = environment_value(variable);
  if (value == nullptr || config::origin_of(value).empty()) return std::nullopt;
  // Answers the value as it was set, not its origin, so a path in the address is kept.
  return value;
}

std::optional<std::string> text_from(Variable variable) {
  const char* value = environment_value(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

bool is_set_to(Variable variable, std::string_view value) {
  const char* set = environment_value(variable);
  // An unset variable matches nothing, not even an empty `value`; the null check must come first,
  // as a string_view can't be compared with a null pointer.
  return set != nullptr && value == set;
}

}  // namespace mirl::test_overrides
