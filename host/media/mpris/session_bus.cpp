#include "host/media/mpris/session_bus.h"

#include <cstdint>
#include <mutex>

#include "host/media/error_text.h"

namespace mirl::media::mpris {

std::string gerror_text(const GError* error) {
  if (error == nullptr) return error_text("", 0);
  return error_text(error->message == nullptr ? "" : error->message,
                    static_cast<std::uint32_t>(error->code));
}

namespace {

Result<GObjectPtr<GDBusConnection>> connect_session_bus() {
  ErrorSlot error;
  const CharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) return Failure{gerror_text(error.get())};
  GObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!connection) return Failure{gerror_text(error.get())};
  // GLib's default would end the whole app when the bus dies.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return connection;
}

}  // namespace

Result<GObjectPtr<GDBusConnection>> shared_session_bus() {
  static std::mutex guard;
  static GObjectPtr<GDBusConnection> shared;
  const std::lock_guard lock(guard);
  if (!shared || g_dbus_connection_is_closed(shared.get())) {
    auto connection = connect_session_bus();
    if (!connection.ok()) return Failure{connection.error()};
    shared = std::move(connection).value();
  }
  return GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(shared.get())));
}

}  // namespace mirl::media::mpris
