#include "host/media/mpris/testing/bus_fixture.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

namespace mirl::media::testing {
namespace {

using mirl::ErrorSlot;
using mirl::GObjectPtr;
using mirl::VariantPtr;

// Children of a test die with it, so a crashed test leaves no bus or player behind.
void die_with_parent(gpointer /*unused*/) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
}

GObjectPtr<GSubprocess> spawn(const std::vector<std::string>& argv, GSubprocessFlags flags,
                              const std::map<std::string, std::string>& environment = {}) {
  const GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
  g_subprocess_launcher_set_child_setup(launcher.get(), die_with_parent, nullptr, nullptr);
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
    } else {
      g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
    }
  }
  std::vector<const gchar*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  ErrorSlot error;
  GObjectPtr<GSubprocess> process(
      g_subprocess_launcher_spawnv(launcher.get(), args.data(), error.out()));
  if (!process) ADD_FAILURE() << "cannot start " << argv.front() << ": " << error.get()->message;
  return process;
}

// Reads one line from a child's standard output; nothing at its end.
std::optional<std::string> read_line(GSubprocess* process) {
  std::string line;
  GInputStream* out = g_subprocess_get_stdout_pipe(process);
  char byte = 0;
  while (g_input_stream_read(out, &byte, 1, nullptr, nullptr) == 1) {
    if (byte == '\n') return line;
    line.push_back(byte);
  }
  return std::nullopt;
}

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
  std::vector<std::string> names;
  const auto reply = control("GetCalls");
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

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& argv)
    : process_(spawn(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                         G_SUBPROCESS_FLAGS_STDERR_SILENCE))) {}

BackgroundProgram::~BackgroundProgram() {
  if (!process_) return;
  g_subprocess_send_signal(process_.get(), SIGTERM);
  g_subprocess_wait(process_.get(), nullptr, nullptr);
}

ProgramResult run_program(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment) {
  ProgramResult result;
  const auto process = spawn(argv,
                             static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                           G_SUBPROCESS_FLAGS_STDERR_PIPE),
                             environment);
  if (!process) return result;
  GBytes* raw_out = nullptr;
  GBytes* raw_err = nullptr;
  g_subprocess_communicate(process.get(), nullptr, nullptr, &raw_out, &raw_err, nullptr);
  const mirl::BytesPtr out(raw_out);
  const mirl::BytesPtr err(raw_err);
  for (const auto& [bytes, text] :
       {std::pair{out.get(), &result.out}, std::pair{err.get(), &result.err}}) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (data != nullptr) text->assign(data, size);
  }
  result.exited = g_subprocess_get_if_exited(process.get()) != FALSE;
  result.status = result.exited ? g_subprocess_get_exit_status(process.get()) : -1;
  return result;
}

}  // namespace mirl::media::testing
