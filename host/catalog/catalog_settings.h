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

// Set only by test harnesses that point the real app at local fake catalogs.
inline constexpr const char* test_lrcmux_address_variable = "MIRL_TEST_CATALOG_LRCMUX";
inline constexpr const char* test_betterlyrics_address_variable = "MIRL_TEST_CATALOG_BETTERLYRICS";
inline constexpr const char* test_ca_file_variable = "MIRL_TEST_CA_FILE";

// The compiled-in settings the app ships with.
CatalogSettings production_catalog_settings();

// The compiled-in settings, with the addresses and CA file a test harness may have put in the
// environment. Without those variables this is exactly the production settings.
CatalogSettings catalog_settings_from_environment();

}  // namespace mirl::catalog
