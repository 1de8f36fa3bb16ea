#include "host/catalog/catalog_settings.h"

#include <string_view>
#include <utility>

#include "host/app_config.h"
#include "host/test_overrides.h"

namespace mirl::catalog {

namespace {

constexpr std::chrono::milliseconds production_connect_timeout{4000};
constexpr std::chrono::milliseconds production_overall_timeout{12000};
constexpr std::string_view project_address = "https://mirl.app";

std::string user_agent() {
  std::string agent(config::product_name);
  agent.append("/").append(config::version).append(" (+").append(project_address).append(")");
  return agent;
}

}  // namespace

CatalogSettings production_catalog_settings() {
  return CatalogSettings{
      .lrcmux_address = "https://api.lrcmux.dev",
      .betterlyrics_address = "https://lyrics-api.boidu.dev",
      .user_agent = user_agent(),
      .connect_timeout = production_connect_timeout,
      .overall_timeout = production_overall_timeout,
      .ca_file = "",
  };
}

CatalogSettings catalog_settings_from_environment() {
  CatalogSettings settings = production_catalog_settings();
  if (auto address = test_overrides::address_from(test_overrides::lrcmux_address_variable)) {
    settings.lrcmux_address = std::move(*address);
  }
  if (auto address = test_overrides::address_from(test_overrides::betterlyrics_address_variable)) {
    settings.betterlyrics_address = std::move(*address);
  }
  if (auto file = test_overrides::text_from(test_overrides::ca_file_variable)) {
    settings.ca_file = std::move(*file);
  }
  return settings;
}

}  // namespace mirl::catalog
