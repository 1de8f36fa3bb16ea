#include "host/catalog/catalog_settings.h"

#include <cstdlib>

namespace mirl::catalog {

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{4000};
constexpr std::chrono::milliseconds kOverallTimeout{12000};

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
      .connect_timeout = kConnectTimeout,
      .overall_timeout = kOverallTimeout,
      .ca_file = "",
  };
}

CatalogSettings catalog_settings_from_environment() {
  CatalogSettings settings = production_catalog_settings();
  override_from_environment(kTestLrcmuxAddressVariable, settings.lrcmux_address);
  override_from_environment(kTestBetterlyricsAddressVariable, settings.betterlyrics_address);
  override_from_environment(kTestCaFileVariable, settings.ca_file);
  return settings;
}

}  // namespace mirl::catalog
