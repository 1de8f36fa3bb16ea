/*
 * Works out the bus variables as plain data first and writes them into the process environment
 * second, so the choice can be compared without changing anything.
 */
#include "host/shell/silent_bus.h"

#include <gio/gio.h>

#include "host/glib_handles.h"
#include "host/media/mpris/session_bus.h"

namespace mirl::shell {

std::vector<BusVariable> silent_bus_variables(const char* real_address) {
  std::vector<BusVariable> variables{{"NO_AT_BRIDGE", "1", false}};
  if (real_address != nullptr && *real_address != '\0') {
    variables.push_back({media::mpris::media_bus_variable, real_address, true});
  }
  variables.push_back({"DBUS_SESSION_BUS_ADDRESS", unreachable_bus_address, true});
  return variables;
}

void keep_libraries_off_the_bus() {
  // Read before the loop replaces DBUS_SESSION_BUS_ADDRESS, because without a media address of its
  // own this falls back to that variable.
  const CharPtr address = media::mpris::media_bus_address(nullptr);
  for (const auto& variable : silent_bus_variables(address.get())) {
    g_setenv(variable.name.c_str(), variable.value.c_str(), variable.replace ? TRUE : FALSE);
  }
}

}  // namespace mirl::shell
