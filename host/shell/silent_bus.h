#pragma once

#include <string>
#include <vector>

namespace mirl::shell {

// What GTK, WebKit and GLib in this process are given for the session bus once it did not answer
// at start: a socket that is never a bus, so each of their calls fails at once. Several of them
// ask the bus synchronously before the window maps (GTK's accessibility bridge, its file-transfer
// portal, WebKit's accessibility bus), some with no time limit at all, and a frozen bus would
// keep the window away until it woke.
inline constexpr const char* unreachable_bus_address = "unix:path=/dev/null";

// An environment variable and its value; `replace` says whether a value the user set gives way.
struct BusVariable {
  std::string name;
  std::string value;
  bool replace;

  bool operator==(const BusVariable&) const = default;
};

// The variables for a run that started without an answering bus. `real_address`, where the media
// connections would go (nullptr when nowhere), stays with them, which give each attempt a deadline
// and so follow the players once the bus wakes. GTK's accessibility bridge is switched off as well:
// it would only complain about the address.
std::vector<BusVariable> silent_bus_variables(const char* real_address);

// Sets `silent_bus_variables` for the media connections' address. Environment writes race with
// other threads' reads, so this runs before GTK starts and while no thread reads the environment.
void keep_libraries_off_the_bus();

}  // namespace mirl::shell
