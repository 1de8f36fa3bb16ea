#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/catalog/catalog_client.h"
#include "host/test_overrides.h"

namespace mirl::catalog {
namespace {

// Alone in its binary: the process's client is built once, on the first call, and this test
// needs that build to fail.
TEST(UnavailableCatalogTest, AFailedBuildIsKeptAndNeverRetried) {
  setenv(test_overrides::name_of(test_overrides::ca_file_variable), "/nonexistent/mirl-test-ca.pem",
         1);
  const CatalogRequest request{
      .source = "lrcmux", .title = "Song", .artist = "Artist", .album = "", .duration = 1};

  const Result<CatalogAnswer> first = lyric_catalog(request);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error(), "Catalog client unavailable");

  // Even once a build would succeed, the kept failure answers.
  unsetenv(test_overrides::name_of(test_overrides::ca_file_variable));
  const Result<CatalogAnswer> second = lyric_catalog(request);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Catalog client unavailable");
}

}  // namespace
}  // namespace mirl::catalog
