#pragma once

// Test support: a private session bus for the whole test process and demo players on it.

#include <gio/gio.h>

#include <string>
#include <vector>

#include "host/glib_handles.h"

namespace mirl::test_support {

// Starts one private dbus-daemon for the test process and points DBUS_SESSION_BUS_ADDRESS at
// it; the daemon goes when the process does, even if the process crashes.
void use_private_session_bus();

// A connection of the test's own to the private bus.
GDBusConnection* test_connection();

// A running mirl-demo-player, stopped when this goes out of scope.
class DemoPlayerProcess {
 public:
  explicit DemoPlayerProcess(const std::vector<std::string>& options);
  DemoPlayerProcess(const DemoPlayerProcess&) = delete;
  DemoPlayerProcess& operator=(const DemoPlayerProcess&) = delete;
  DemoPlayerProcess(DemoPlayerProcess&&) = delete;
  DemoPlayerProcess& operator=(DemoPlayerProcess&&) = delete;
  ~DemoPlayerProcess();

  // True once the player printed "ready", i.e. owns its name.
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& bus_name() const { return bus_name_; }

  // Calls a method of the player's control interface; answers the reply or nothing.
  VariantPtr control(const char* method, GVariant* parameters = nullptr) const;
  // The Player methods the player received, in order.
  [[nodiscard]] std::vector<std::string> calls() const;
  // The same calls with their arguments: "SetPosition /com/mirl/DemoPlayer/track/1 42500000".
  [[nodiscard]] std::vector<std::string> call_details() const;
  // How many calls of any kind the player received and holds back because of its delay.
  [[nodiscard]] unsigned held_calls() const;

 private:
  // The answer of a control method that answers a list of texts.
  [[nodiscard]] std::vector<std::string> string_list(const char* method) const;

  GObjectPtr<GSubprocess> process_;
  std::string bus_name_;
  bool ready_ = false;
};

// A player name that the test's own connection owns while this lives, with no player behind it,
// so every call to the "player" fails.
class NameWithoutPlayer {
 public:
  explicit NameWithoutPlayer(const std::string& name);
  NameWithoutPlayer(const NameWithoutPlayer&) = delete;
  NameWithoutPlayer& operator=(const NameWithoutPlayer&) = delete;
  NameWithoutPlayer(NameWithoutPlayer&&) = delete;
  NameWithoutPlayer& operator=(NameWithoutPlayer&&) = delete;
  ~NameWithoutPlayer();

  // True once the bus lists the name as owned.
  [[nodiscard]] bool owned() const { return owned_; }

 private:
  guint owner_id_ = 0;
  bool owned_ = false;
};

// Where the build put the demo player.
std::string demo_player_path();

}  // namespace mirl::test_support
