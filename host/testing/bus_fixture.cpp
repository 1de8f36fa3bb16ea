#include "host/testing/bus_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "host/testing/programs.h"
#include "host/testing/wait_until.h"

namespace mirl::test_support {
namespace {

class PrivateBus : public ::testing::Environment {
 public:
  void SetUp() override {
    daemon_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                    G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    ASSERT_TRUE(daemon_);
    const auto address = read_line(daemon_.get());
    ASSERT_TRUE(address.has_value()) << "dbus-daemon printed no address";
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), TRUE);
    ErrorSlot error;
    connection_.reset(g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
    ASSERT_TRUE(connection_) << error.get()->message;
    g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  }

  void TearDown() override {
    connection_.reset();
    if (daemon_) {
      g_subprocess_send_signal(daemon_.get(), SIGTERM);
      g_subprocess_wait(daemon_.get(), nullptr, nullptr);
    }
  }

  GDBusConnection* connection() { return connection_.get(); }

 private:
  GObjectPtr<GSubprocess> daemon_;
  GObjectPtr<GDBusConnection> connection_;
};

PrivateBus* private_bus = nullptr;  // owned by GoogleTest once installed

}  // namespace

void use_private_session_bus() {
  if (private_bus != nullptr) return;
  auto bus = std::make_unique<PrivateBus>();
  private_bus = bus.get();
  ::testing::AddGlobalTestEnvironment(bus.release());
}

GDBusConnection* test_connection() {
  return private_bus->connection();
}

std::string demo_player_path() {
  return MIRL_DEMO_PLAYER_PATH;
}

DemoPlayerProcess::DemoPlayerProcess(const std::vector<std::string>& options) {
  std::vector<std::string> argv{demo_player_path()};
  argv.insert(argv.end(), options.begin(), options.end());
  std::string name = "demo";
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "--name") name = options[i + 1];
  }
  bus_name_ = "org.mpris.MediaPlayer2." + name;
  process_ = spawn(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  if (process_) ready_ = read_line(process_.get()) == "ready";
}

DemoPlayerProcess::~DemoPlayerProcess() {
  if (!process_) return;
  g_subprocess_send_signal(process_.get(), SIGTERM);
  g_subprocess_wait(process_.get(), nullptr, nullptr);
}

VariantPtr DemoPlayerProcess::control(const char* method, GVariant* parameters) const {
  ErrorSlot error;
  VariantPtr reply(g_dbus_connection_call_sync(
      test_connection(), bus_name_.c_str(), "/com/mirl/DemoPlayer", "com.mirl.DemoPlayer.Control",
      method, parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, error.out()));
  if (!reply) ADD_FAILURE() << method << ": " << error.get()->message;
  return reply;
}

std::vector<std::string> DemoPlayerProcess::calls() const {
  return string_list("GetCalls");
}

std::vector<std::string> DemoPlayerProcess::call_details() const {
  return string_list("GetCallDetails");
}

std::vector<std::string> DemoPlayerProcess::string_list(const char* method) const {
  std::vector<std::string> names;
  const auto reply = control(method);
  if (!reply) return names;
  const VariantPtr list(g_variant_get_child_value(reply.get(), 0));
  gsize count = 0;
  const std::unique_ptr<const gchar*, mirl::GFree> strings(g_variant_get_strv(list.get(), &count));
  for (gsize index = 0; index < count; ++index) names.emplace_back(strings.get()[index]);
  return names;
}

unsigned DemoPlayerProcess::held_calls() const {
  const auto reply = control("GetHeldCalls");
  guint32 count = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &count);
  return count;
}

NameWithoutPlayer::NameWithoutPlayer(const std::string& name) {
  const std::string bus_name = "org.mpris.MediaPlayer2." + name;
  owner_id_ =
      g_bus_own_name_on_connection(test_connection(), bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                   nullptr, nullptr, nullptr, nullptr);
  owned_ = wait_until([&bus_name] {
    ErrorSlot error;
    const VariantPtr reply(g_dbus_connection_call_sync(
        test_connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", bus_name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
    gboolean has_owner = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &has_owner);
    return has_owner != FALSE;
  });
}

NameWithoutPlayer::~NameWithoutPlayer() {
  g_bus_unown_name(owner_id_);
}

}  // namespace mirl::test_support
