#include "host/shell/silent_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/glib_handles.h"
#include "host/media/mpris/session_bus.h"

namespace mirl::shell {
namespace {

using media::mpris::media_bus_variable;

struct VariablesCase {
  const char* name;
  const char* real_address;
  std::vector<BusVariable> expected;
};

class SilentBusVariablesTest : public testing::TestWithParam<VariablesCase> {};

// The media connections are given the real address before the libraries lose it, and the bus
// address is the one variable set over the user's.
TEST_P(SilentBusVariablesTest, KeepTheRealAddressForTheMediaConnectionsAlone) {
  EXPECT_EQ(silent_bus_variables(GetParam().real_address), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SilentBusVariablesTest,
    testing::Values(
        VariablesCase{"address",
                      "unix:path=/run/user/1000/bus",
                      {{"NO_AT_BRIDGE", "1", false},
                       {media_bus_variable, "unix:path=/run/user/1000/bus", true},
                       {"DBUS_SESSION_BUS_ADDRESS", unreachable_bus_address, true}}},
        // With no address the media connections fail on their own; nothing to keep for them.
        VariablesCase{"none",
                      nullptr,
                      {{"NO_AT_BRIDGE", "1", false},
                       {"DBUS_SESSION_BUS_ADDRESS", unreachable_bus_address, true}}},
        VariablesCase{"empty",
                      "",
                      {{"NO_AT_BRIDGE", "1", false},
                       {"DBUS_SESSION_BUS_ADDRESS", unreachable_bus_address, true}}}),
    [](const testing::TestParamInfo<VariablesCase>& info) { return std::string(info.param.name); });

// What the user had set before for the bridge and the media address, and what each holds after.
struct EnvironmentCase {
  const char* name;
  const char* bridge_before;  // nullptr: not set
  const char* bridge_after;
  const char* media_before;  // nullptr: not set
  const char* media_after;
};

void set_or_unset(const char* name, const char* value) {
  if (value == nullptr) {
    g_unsetenv(name);
  } else {
    g_setenv(name, value, TRUE);
  }
}

class KeepLibrariesOffTheBusTest : public testing::TestWithParam<EnvironmentCase> {
 protected:
  void TearDown() override {
    g_unsetenv("NO_AT_BRIDGE");
    g_unsetenv(media_bus_variable);
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
};

constexpr const char* frozen_bus = "unix:path=/tmp/mirl-frozen-bus";

TEST_P(KeepLibrariesOffTheBusTest, GivesTheLibrariesAnAddressThatFailsAtOnce) {
  const auto& param = GetParam();
  set_or_unset("NO_AT_BRIDGE", param.bridge_before);
  set_or_unset(media_bus_variable, param.media_before);
  g_setenv("DBUS_SESSION_BUS_ADDRESS", frozen_bus, TRUE);
  keep_libraries_off_the_bus();
  EXPECT_STREQ(g_getenv("DBUS_SESSION_BUS_ADDRESS"), unreachable_bus_address);
  EXPECT_STREQ(g_getenv("NO_AT_BRIDGE"), param.bridge_after);
  EXPECT_STREQ(g_getenv(media_bus_variable), param.media_after);

  // What the libraries now meet: a refusal, not a wait.
  ErrorSlot error;
  const GObjectPtr<GDBusConnection> connection(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  EXPECT_FALSE(connection);
  EXPECT_NE(error.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, KeepLibrariesOffTheBusTest,
    testing::Values(EnvironmentCase{"unset", nullptr, "1", nullptr, frozen_bus},
                    // The user's own choices stay: a bridge set either way, a media bus named.
                    EnvironmentCase{"chosen", "0", "0", "unix:path=/tmp/mirl-media",
                                    "unix:path=/tmp/mirl-media"},
                    // Set but empty is still the user's choice for the bridge; an empty media
                    // address names none.
                    EnvironmentCase{"empty", "", "", "", frozen_bus}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace mirl::shell
