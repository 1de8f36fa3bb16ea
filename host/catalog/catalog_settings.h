#pragma once

#include <chrono>
#include <string>

namespace mirl::catalog {

// Where the catalog client sends its requests and how long it waits for them.
struct CatalogSettings {
  std::string lrcmux_address;
  std::string betterlyrics_address;
  std::string user_agent;
  std::chrono::milliseconds connect_timeout{0};
  std::chrono::milliseconds overall_timeout{0};
  // Empty: the system's trust store decides which servers are genuine.
  std::string ca_file;
};

// The compiled-in settings the app ships with.
CatalogSettings production_catalog_settings();

// The compiled-in settings, with the addresses and CA file a test harness may have put in the
// environment (host/test_overrides.h). An address is taken only when it is a plain http(s)
// address. Without those variables this is exactly the production settings.
CatalogSettings catalog_settings_from_environment();

}  // namespace mirl::catalog
