#include "host/catalog/catalog_settings.h"

#include <cstdlib>

namespace mirl::catalog {

namespace {

constexpr std::chrono::milliseconds production_connect_timeout{4000};
constexpr std::chrono::milliseconds production_overall_timeout{12000};

void override_from_environment(const char* variable, std::string& setting) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') {
    setting = value;
  }
}

}  // namespace

CatalogSettings production_catalog_settings() {
  return CatalogSettings{
      .lrcmux_address = "https://api.lrcmux.dev",
      .betterlyrics_address = "https://lyrics-api.boidu.dev",
      .user_agent = "Mirl/0.1.5 (+https://mirl.app)",
      .connect_timeout = production_connect_timeout,
      .overall_timeout = production_overall_timeout,
      .ca_file = "",
  };
}

CatalogSettings catalog_settings_from_environment() {
  CatalogSettings settings = production_catalog_settings();
  override_from_environment(test_lrcmux_address_variable, settings.lrcmux_address);
  override_from_environment(test_betterlyrics_address_variable, settings.betterlyrics_address);
  override_from_environment(test_ca_file_variable, settings.ca_file);
  return settings;
}

}  // namespace mirl::catalog
