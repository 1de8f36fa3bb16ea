#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "host/media/mpris/session_bus.h"
#include "host/testing/programs.h"
#include "host/testing/wait_until.h"

namespace mirl::media::mpris {
namespace {

using std::chrono::steady_clock;

// Bounds how long a call may take once the bus stops answering: the deadline and some slack for
// a busy machine. Without a deadline the call would wait out GLib's own 25 s or longer.
constexpr auto answer_bound = session_bus_deadline + std::chrono::seconds(2);

const std::string timed_out_text = "The session bus did not answer within 2 s (0x00000018)";

// A private dbus-daemon that the test can freeze and wake, as SIGSTOP and SIGCONT do.
class Daemon {
 public:
  Daemon()
      : process_(test_support::spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                                     G_SUBPROCESS_FLAGS_STDOUT_PIPE)) {
    if (process_) address_ = test_support::read_line(process_.get()).value_or("");
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;
  ~Daemon() {
    if (!process_) return;
    g_subprocess_send_signal(process_.get(), SIGCONT);
    g_subprocess_send_signal(process_.get(), SIGTERM);
    g_subprocess_wait(process_.get(), nullptr, nullptr);
  }
  [[nodiscard]] const std::string& address() const { return address_; }
  void freeze() { g_subprocess_send_signal(process_.get(), SIGSTOP); }
  void wake() { g_subprocess_send_signal(process_.get(), SIGCONT); }

 private:
  GObjectPtr<GSubprocess> process_;
  std::string address_;
};

// A socket that takes connections into its backlog and never says a word.
class SilentSocket {
 public:
  SilentSocket() : folder_(g_dir_make_tmp("mirl-silent-bus-XXXXXX", nullptr)) {
    path_ = std::string(folder_.get()) + "/bus";
    socket_ = adopt(g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM,
                                 G_SOCKET_PROTOCOL_DEFAULT, nullptr));
    const auto where = adopt(g_unix_socket_address_new(path_.c_str()));
    listening_ = g_socket_bind(socket_.get(), where.get(), FALSE, nullptr) != FALSE &&
                 g_socket_listen(socket_.get(), nullptr) != FALSE;
  }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;
  ~SilentSocket() {
    g_socket_close(socket_.get(), nullptr);
    g_unlink(path_.c_str());
    g_rmdir(folder_.get());
  }
  [[nodiscard]] bool listening() const { return listening_; }
  [[nodiscard]] std::string address() const { return "unix:path=" + path_; }

 private:
  CharPtr folder_;
  std::string path_;
  GObjectPtr<GSocket> socket_;
  bool listening_ = false;
};

struct Timed {
  Result<GObjectPtr<GDBusConnection>> answer;
  steady_clock::duration took;
};

Timed timed_shared_session_bus() {
  const auto start = steady_clock::now();
  auto answer = shared_session_bus();
  return {std::move(answer), steady_clock::now() - start};
}

void use_bus(const std::string& address) {
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
}

TEST(SessionBus, ASocketThatNeverAnswersFailsEveryCallerWithinTheDeadlineAtOnce) {
  const SilentSocket silent;
  ASSERT_TRUE(silent.listening());
  use_bus(silent.address());
  // Three commands at once: none waits behind another's attempt.
  std::vector<std::future<Timed>> callers;
  for (int i = 0; i < 3; ++i)
    callers.push_back(std::async(std::launch::async, timed_shared_session_bus));
  for (auto& caller : callers) {
    const auto outcome = caller.get();
    ASSERT_FALSE(outcome.answer.ok());
    EXPECT_EQ(outcome.answer.error(), timed_out_text);
    EXPECT_LT(outcome.took, answer_bound);
  }
}

TEST(SessionBus, AFrozenDaemonFailsWithinTheDeadlineAndIsFollowedOnceItWakes) {
  Daemon daemon;
  ASSERT_FALSE(daemon.address().empty());
  use_bus(daemon.address());
  daemon.freeze();
  const auto frozen = timed_shared_session_bus();
  ASSERT_FALSE(frozen.answer.ok());
  EXPECT_EQ(frozen.answer.error(), timed_out_text);
  EXPECT_LT(frozen.took, answer_bound);

  daemon.wake();
  const auto woken = shared_session_bus();
  ASSERT_TRUE(woken.ok()) << woken.error();
  // One connection for the whole process, and a dying bus does not take the app with it.
  const auto again = shared_session_bus();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(woken.value().get(), again.value().get());
  EXPECT_FALSE(g_dbus_connection_get_exit_on_close(woken.value().get()));
}

TEST(SessionBus, ARestartedButFrozenDaemonFailsWithinTheDeadline) {
  auto first = std::make_unique<Daemon>();
  use_bus(first->address());
  const auto before = shared_session_bus();
  ASSERT_TRUE(before.ok()) << before.error();
  first.reset();  // the bus goes away, closing the shared connection
  ASSERT_TRUE(test_support::wait_until(
      [&before] { return g_dbus_connection_is_closed(before.value().get()) != FALSE; }));

  Daemon second;
  use_bus(second.address());
  second.freeze();
  const auto frozen = timed_shared_session_bus();
  ASSERT_FALSE(frozen.answer.ok());
  EXPECT_EQ(frozen.answer.error(), timed_out_text);
  EXPECT_LT(frozen.took, answer_bound);

  second.wake();
  const auto after = shared_session_bus();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_NE(after.value().get(), before.value().get());
}

// The app hands the other libraries an address that fails at once when the bus did not answer at
// start; the media connections must still reach the real bus.
TEST(SessionBus, TheMediaAddressIsReachedWhateverTheProcessSessionAddressSays) {
  Daemon daemon;
  ASSERT_FALSE(daemon.address().empty());
  use_bus("unix:path=/dev/null");
  g_setenv(media_bus_variable, daemon.address().c_str(), TRUE);
  const auto connected = connect_session_bus(session_bus_deadline);
  g_unsetenv(media_bus_variable);
  ASSERT_TRUE(connected.ok()) << connected.error();
  EXPECT_NE(g_dbus_connection_get_unique_name(connected.value().get()), nullptr);
}

TEST(SessionBus, NoBusAtAllIsAnErrorTextAtOnce) {
  use_bus("unix:path=/nonexistent/mirl-no-bus");
  const auto outcome = timed_shared_session_bus();
  ASSERT_FALSE(outcome.answer.ok());
  EXPECT_NE(outcome.answer.error().find("(0x"), std::string::npos) << outcome.answer.error();
  EXPECT_LT(outcome.took, session_bus_deadline);
}

}  // namespace
}  // namespace mirl::media::mpris
