/*
 * Pins the exact policy text, the origin taken from an address, the prefix test for embedded
 * documents and the effect of the test variables. The first three work on fixed input; the last
 * changes the process environment and clears it again before checking.
 */
#include "host/app_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirl::config {
namespace {

TEST(AppConfig, PolicyHasTheWrittenForm) {
  EXPECT_EQ(content_security_policy(default_service_addresses()),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "connect-src ipc: mirl://ipc https://lrclib.net https://raw.githubusercontent.com "
            "https://api.liriqo.com; img-src 'self' data:; object-src 'none'");
}

// An address without an http(s) scheme, without a host or with a character outside the origin set
// gives an empty text, not a partial origin. The path and query are cut off before the characters
// are checked.
TEST(AppConfig, OriginOfAnAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://raw.githubusercontent.com/amll-dev/amll-ttml-db/main/",
       "https://raw.githubusercontent.com"},
      {"http://127.0.0.1:8443/api?q=1", "http://127.0.0.1:8443"},
      {"https://[::1]:9000", "https://[::1]:9000"},
      {"https://lrclib.net", "https://lrclib.net"},
      {"ftp://lrclib.net", ""},
      {"https://", ""},
      {"https://a.b; script-src *", ""},
      {"lrclib.net", ""},
  };
  for (const auto& [address, origin] : cases) {
    EXPECT_EQ(origin_of(address), origin) << address;
  }
}

TEST(AppConfig, OnlyTheEmbeddedDocumentsAreTheApps) {
  EXPECT_EQ(document_root(), "mirl://app/");
  EXPECT_EQ(start_document(), "mirl://app/index.html");
  const std::pair<const char*, bool> cases[] = {
      {"mirl://app/index.html", true},
      {"mirl://app/assets/main.js", true},
      {"mirl://app", false},
      {"mirl://application/index.html", false},
      {"mirl://ipc/", false},
      {"https://app/index.html", false},
      {"", false},
  };
  for (const auto& [uri, expected] : cases) {
    EXPECT_EQ(is_app_document(uri), expected) << uri;
  }
}

TEST(AppConfig, TestVariablesReplaceOnlyPlainAddresses) {
  ::setenv("MIRL_TEST_SERVICE_LRCLIB", "http://127.0.0.1:4000", 1);
  ::setenv("MIRL_TEST_SERVICE_LIRIQO", "https://x 'unsafe-eval'", 1);
  ::unsetenv("MIRL_TEST_SERVICE_AMLL");
  // The addresses are owned strings, so the variables can be unset before the checks.
  const auto services = service_addresses_from_environment();
  ::unsetenv("MIRL_TEST_SERVICE_LRCLIB");
  ::unsetenv("MIRL_TEST_SERVICE_LIRIQO");
  EXPECT_EQ(services.lrclib, "http://127.0.0.1:4000");
  EXPECT_EQ(services.amll_ttml_db, default_service_addresses().amll_ttml_db);
  EXPECT_EQ(services.liriqo, default_service_addresses().liriqo);
}

}  // namespace
}  // namespace mirl::config
