#include "host/shell/web_memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mirl::shell {
namespace {

struct PolicyCase {
  const char* name;
  WebMemoryPolicy policy;
};

// WebKit ignores, with only a logged assertion, a threshold that does not fit the others in
// force; reading every value back shows that none was dropped.
class MemoryPressureSettingsTest : public testing::TestWithParam<PolicyCase> {};

TEST_P(MemoryPressureSettingsTest, KeepsEveryValueOfThePolicy) {
  const auto& policy = GetParam().policy;
  const auto settings = make_memory_pressure_settings(policy);
  EXPECT_EQ(webkit_memory_pressure_settings_get_memory_limit(settings.get()), policy.limit_mib);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_conservative_threshold(settings.get()),
                   policy.conservative);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_strict_threshold(settings.get()),
                   policy.strict);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_poll_interval(settings.get()),
                   policy.poll_seconds);
}

INSTANTIATE_TEST_SUITE_P(Policies, MemoryPressureSettingsTest,
                         testing::Values(PolicyCase{"app", web_memory},
                                         // Both fractions above WebKit's default strict one.
                                         PolicyCase{"high", {800, 0.6, 0.8, 5.0}},
                                         // Both below its default conservative one.
                                         PolicyCase{"low", {2000, 0.1, 0.2, 30.0}}),
                         [](const testing::TestParamInfo<PolicyCase>& info) {
                           return std::string(info.param.name);
                         });

// A misspelt property would only be logged when the context is made, and making one needs a
// display, so the class is asked instead.
TEST(WebContextTest, HasTheWritablePropertyThePolicyIsGivenIn) {
  const std::unique_ptr<void, decltype(&g_type_class_unref)> context_class(
      g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT), g_type_class_unref);
  const GParamSpec* property = g_object_class_find_property(
      static_cast<GObjectClass*>(context_class.get()), memory_pressure_property);
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->value_type, WEBKIT_TYPE_MEMORY_PRESSURE_SETTINGS);
  EXPECT_TRUE((property->flags & G_PARAM_WRITABLE) != 0);
}

// What the user had set before, for every variable, and what each should hold after.
struct EnvironmentCase {
  const char* name;
  const char* before;  // nullptr: not set
  const char* after;   // nullptr: the app's value
};

class WebProcessEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  void TearDown() override {
    for (const auto& variable : web_process_variables) g_unsetenv(variable.name);
  }
};

TEST_P(WebProcessEnvironmentTest, SetsEachVariableOnlyWhereTheUserDidNot) {
  const auto& param = GetParam();
  for (const auto& variable : web_process_variables) {
    if (param.before == nullptr) {
      g_unsetenv(variable.name);
    } else {
      g_setenv(variable.name, param.before, TRUE);
    }
  }
  choose_web_process_environment();
  for (const auto& variable : web_process_variables) {
    const char* value = g_getenv(variable.name);
    ASSERT_NE(value, nullptr) << variable.name;
    EXPECT_STREQ(value, param.after == nullptr ? variable.value : param.after) << variable.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, WebProcessEnvironmentTest,
                         testing::Values(EnvironmentCase{"unset", nullptr, nullptr},
                                         EnvironmentCase{"chosen", "7", "7"},
                                         // Set but empty is still the user's choice.
                                         EnvironmentCase{"empty", "", ""}),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mirl::shell
