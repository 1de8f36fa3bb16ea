/*
 * Runs a GLib main loop on a second thread and does all work on the bus connection and the
 * exported object there. Public methods hand a closure to that thread and block until it has run,
 * so their effects are complete when they return. The constructor connects, exports if asked, then
 * requests the name and waits for it; the destructor undoes this before it stops the loop.
 */
#include "host/lyrics_bus/lyrics_window_stand_in.h"

#include <gtest/gtest.h>

#include <future>

#include "host/lyrics_bus/lyrics_bus_names.h"
#include "host/testing/wait_until.h"

namespace mirl::lyrics_bus::test_support {
namespace {

// Lives on the stack of run_on_thread, which may hold plain pointers because it waits for the
// promise.
struct ThreadWork {
  const std::function<void()>* work;
  std::promise<void> done;
};

gboolean run_work(gpointer data) {
  auto* work = static_cast<ThreadWork*>(data);
  (*work->work)();
  // This must be the last use of `work`: once the promise is set, the waiting caller may return
  // and the job is gone.
  work->done.set_value();
  return G_SOURCE_REMOVE;
}

// Opens a private connection instead of the shared one from g_bus_get, so closing it in the
// destructor affects no other user of the bus in this process.
GObjectPtr<GDBusConnection> connect_to_session_bus() {
  ErrorSlot error;
  const CharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) {
    ADD_FAILURE() << "no session bus: " << error.get()->message;
    return nullptr;
  }
  GObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!connection) ADD_FAILURE() << "cannot connect: " << error.get()->message;
  return connection;
}

}  // namespace

LyricsWindowStandIn::LyricsWindowStandIn(Export when)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
  thread_ = std::thread([this] {
    // GDBus delivers callbacks to the context that is the thread's default at registration.
    // Without this they would go to the global context, which this loop does not run.
    g_main_context_push_thread_default(context_.get());
    g_main_loop_run(loop_.get());
    g_main_context_pop_thread_default(context_.get());
  });
  run_on_thread([this] {
    connection_ = connect_to_session_bus();
    if (!connection_) return;
    g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  });
  if (!connection_) return;
  // Exporting comes before the name is requested, so a client that sees the name appear finds the
  // object already there.
  if (when == Export::now) export_lyrics();
  run_on_thread([this] {
    owner_id_ = g_bus_own_name_on_connection(
        connection_.get(), window_bus_name, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) {
          static_cast<LyricsWindowStandIn*>(self)->owned_ = true;
        },
        nullptr, this, nullptr);
  });
  mirl::test_support::wait_until([this] { return owned_.load(); });
}

LyricsWindowStandIn::~LyricsWindowStandIn() {
  run_on_thread([this] {
    // The object is unregistered and the name released while the connection is still open.
    exported_.reset();
    if (owner_id_ != 0) g_bus_unown_name(owner_id_);
    if (connection_) g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    connection_.reset();
  });
  // The work above ran inside the loop, so the loop has surely started and this quit cannot come
  // too early.
  g_main_loop_quit(loop_.get());
  thread_.join();
}

void LyricsWindowStandIn::export_lyrics() {
  run_on_thread([this] {
    auto exported = ExportedLyrics::register_on(connection_.get());
    if (!exported.ok()) {
      ADD_FAILURE() << exported.error();
      return;
    }
    exported_ = std::move(exported).value();
  });
}

void LyricsWindowStandIn::withdraw_lyrics() {
  run_on_thread([this] { exported_.reset(); });
}

void LyricsWindowStandIn::update(const LyricsState& state) {
  run_on_thread([this, &state] {
    // Without an exported object the update is dropped, not kept for a later export.
    if (exported_) exported_->update(state);
  });
}

void LyricsWindowStandIn::run_on_thread(const std::function<void()>& work) {
  ThreadWork job{&work, {}};
  auto done = job.done.get_future();
  // Called from another thread, this queues the job on the context, where it waits if the loop has
  // not started yet.
  g_main_context_invoke(context_.get(), &run_work, &job);
  done.wait();
}

}  // namespace mirl::lyrics_bus::test_support
