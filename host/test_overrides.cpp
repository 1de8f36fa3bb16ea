#include "host/test_overrides.h"

#include <cstdlib>

#include "host/app_config.h"

namespace mirl::test_overrides {

// Tests set these before the app starts, and the app never changes its own environment, so any
// thread may read them.
// NOLINTBEGIN(concurrency-mt-unsafe)

std::optional<std::string> address_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || config::origin_of(value).empty()) return std::nullopt;
  return value;
}

std::optional<std::string> text_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

bool is_set_to(const char* variable, std::string_view value) {
  const char* set = std::getenv(variable);
  return set != nullptr && value == set;
}

// NOLINTEND(concurrency-mt-unsafe)

}  // namespace mirl::test_overrides
