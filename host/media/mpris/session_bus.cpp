#include "host/media/mpris/session_bus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "host/media/error_text.h"

namespace mirl::media::mpris {

std::string gerror_text(const GError* error) {
  if (error == nullptr) return error_text("", 0);
  return error_text(error->message == nullptr ? "" : error->message,
                    static_cast<std::uint32_t>(error->code));
}

namespace {

// One connection attempt, finished on the calling thread's own main context.
struct Attempt {
  GObjectPtr<GDBusConnection> connection;
  ErrorPtr error;
  bool finished = false;

  static void on_finished(GObject* /*source*/, GAsyncResult* result, gpointer self) {
    auto* attempt = static_cast<Attempt*>(self);
    GError* error = nullptr;
    attempt->connection.reset(g_dbus_connection_new_for_address_finish(result, &error));
    attempt->error.reset(error);
    attempt->finished = true;
  }
};

gboolean cancel_at_deadline(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  return G_SOURCE_REMOVE;
}

struct SourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using SourcePtr = std::unique_ptr<GSource, SourceDestroy>;

// The calling thread's own main context while this lives, so the attempt's answer comes to no
// other thread's loop.
class ThreadContext {
 public:
  ThreadContext() : context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_.get());
  }
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
  ~ThreadContext() { g_main_context_pop_thread_default(context_.get()); }
  [[nodiscard]] GMainContext* get() const { return context_.get(); }

 private:
  MainContextPtr context_;
};

std::string deadline_text(std::chrono::milliseconds deadline) {
  const auto tenths = deadline.count() / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  return error_text("The session bus did not answer within " + seconds + " s",
                    static_cast<std::uint32_t>(G_IO_ERROR_TIMED_OUT));
}

// The factory cache: the one shared connection, behind a lock that is only ever held to read or
// replace it, never while connecting.
class SharedConnection {
 public:
  GObjectPtr<GDBusConnection> current() {
    const std::lock_guard lock(guard_);
    if (!connection_ || g_dbus_connection_is_closed(connection_.get())) return nullptr;
    return retain(connection_.get());
  }

  // Keeps `made` unless another thread kept a live one meanwhile; answers the one kept.
  GObjectPtr<GDBusConnection> keep(GObjectPtr<GDBusConnection> made) {
    const std::lock_guard lock(guard_);
    if (connection_ && !g_dbus_connection_is_closed(connection_.get())) {
      g_dbus_connection_close(made.get(), nullptr, nullptr, nullptr);
      return retain(connection_.get());
    }
    connection_ = std::move(made);
    return retain(connection_.get());
  }

 private:
  std::mutex guard_;
  GObjectPtr<GDBusConnection> connection_;
};

}  // namespace

CharPtr media_bus_address(GError** error) {
  const char* kept = g_getenv(media_bus_variable);
  if (kept != nullptr && *kept != '\0') return CharPtr(g_strdup(kept));
  return CharPtr(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error));
}

Result<GObjectPtr<GDBusConnection>> connect_session_bus(std::chrono::milliseconds deadline) {
  ErrorSlot error;
  const CharPtr address = media_bus_address(error.out());
  if (!address) return Failure{gerror_text(error.get())};

  const ThreadContext context;
  const auto cancellable = adopt(g_cancellable_new());
  Attempt attempt;
  g_dbus_connection_new_for_address(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable.get(), Attempt::on_finished, &attempt);
  const SourcePtr timer(g_timeout_source_new(static_cast<guint>(deadline.count())));
  g_source_set_callback(timer.get(), cancel_at_deadline, cancellable.get(), nullptr);
  g_source_attach(timer.get(), context.get());
  // Every step of connecting (the socket, the handshake, the bus's greeting) gives up once
  // cancelled, so this ends soon after the deadline.
  while (!attempt.finished) g_main_context_iteration(context.get(), TRUE);

  if (!attempt.connection) {
    if (g_cancellable_is_cancelled(cancellable.get())) return Failure{deadline_text(deadline)};
    return Failure{gerror_text(attempt.error.get())};
  }
  // GLib's default would end the whole app when the bus dies.
  g_dbus_connection_set_exit_on_close(attempt.connection.get(), FALSE);
  return std::move(attempt.connection);
}

Result<GObjectPtr<GDBusConnection>> shared_session_bus(std::chrono::milliseconds deadline) {
  static SharedConnection shared;
  if (auto connection = shared.current()) return connection;
  auto made = connect_session_bus(deadline);
  if (!made.ok()) return Failure{made.error()};
  return shared.keep(std::move(made).value());
}

}  // namespace mirl::media::mpris
