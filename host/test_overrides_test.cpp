/*
 * Checks that a build with hooks reads each variable and that a build without them ignores all of
 * them. The fixture sets every variable in the table before each test and removes it afterwards.
 * hooks_built_in() picks which of the two tests runs, and the other is skipped.
 */
#include "host/test_overrides.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Built twice: into a build for tests, where every variable is read, and into one without hooks,
// where setting any of them changes nothing.
namespace mirl::test_overrides {
namespace {

// The name is written out here rather than taken from name_of, which answers nullptr in a build
// without hooks and is itself under test.
struct VariableCase {
  Variable variable;
  const char* name;
  const char* value;
};

// A new Variable needs a row here, or neither test covers it.
const std::vector<VariableCase> cases = {
    {ca_file_variable, "MIRL_TEST_CA_FILE", "/tmp/ca.pem"},
    {lrcmux_address_variable, "MIRL_TEST_CATALOG_LRCMUX", "https://127.0.0.1:1/a"},
    {betterlyrics_address_variable, "MIRL_TEST_CATALOG_BETTERLYRICS", "https://127.0.0.1:1/b"},
    {lrclib_address_variable, "MIRL_TEST_SERVICE_LRCLIB", "http://127.0.0.1:2"},
    {amll_address_variable, "MIRL_TEST_SERVICE_AMLL", "http://127.0.0.1:3/"},
    {liriqo_address_variable, "MIRL_TEST_SERVICE_LIRIQO", "http://127.0.0.1:4"},
    {allow_automation_variable, "MIRL_ALLOW_AUTOMATION", "1"},
    {hold_load_variable, "MIRL_TEST_HOLD_LOAD", "1"},
    {bubblewrap_variable, "MIRL_TEST_BUBBLEWRAP", "/bin/false"},
    {quiet_root_variable, "MIRL_TEST_QUIET_ROOT", "1"},
};

class TestOverrides : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& c : cases) ::setenv(c.name, c.value, 1);
  }
  void TearDown() override {
    // Unsets rather than restores, so a value from outside the test run is gone after the first
    // test.
    for (const auto& c : cases) ::unsetenv(c.name);
  }
};

TEST_F(TestOverrides, ABuildForTestsReadsEachVariableByItsName) {
  if (!hooks_built_in()) GTEST_SKIP() << "a build without hooks";
  for (const auto& c : cases) {
    // Asserts, so that a missing name ends the test before the checks that rely on it.
    ASSERT_NE(name_of(c.variable), nullptr) << c.name;
    EXPECT_STREQ(name_of(c.variable), c.name);
    EXPECT_EQ(text_from(c.variable), std::string(c.value)) << c.name;
    EXPECT_TRUE(is_set_to(c.variable, c.value)) << c.name;
    // A variable with a value must not match the empty text: the comparison is of the whole value.
    EXPECT_FALSE(is_set_to(c.variable, "")) << c.name;
  }
  EXPECT_EQ(address_from(lrclib_address_variable), std::string("http://127.0.0.1:2"));
  EXPECT_EQ(address_from(ca_file_variable), std::nullopt);  // not an address
}

// The variables are set while this runs, so the empty answers show that they are ignored, not
// merely absent.
TEST_F(TestOverrides, ABuildWithoutHooksReadsNoneOfThem) {
  if (hooks_built_in()) GTEST_SKIP() << "a build for tests";
  for (const auto& c : cases) {
    EXPECT_EQ(name_of(c.variable), nullptr) << c.name;
    EXPECT_EQ(text_from(c.variable), std::nullopt) << c.name;
    EXPECT_EQ(address_from(c.variable), std::nullopt) << c.name;
    EXPECT_FALSE(is_set_to(c.variable, c.value)) << c.name;
  }
}

}  // namespace
}  // namespace mirl::test_overrides
