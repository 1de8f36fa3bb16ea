#include "host/lyrics_bus/follow.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "host/glib_handles.h"
#include "host/lyrics_bus/follow_lines.h"
#include "host/lyrics_bus/lyrics_bus_names.h"
#include "host/lyrics_bus/lyrics_properties.h"
#include "host/platform/standard_streams.h"

namespace mirl::lyrics_bus {
namespace {

constexpr const char* failure_prefix = "Following the lyrics failed: ";

// A main-context source, removed when this goes out of scope.
class SourceId {
 public:
  explicit SourceId(guint id) : id_(id) {}
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  SourceId(SourceId&&) = delete;
  SourceId& operator=(SourceId&&) = delete;
  ~SourceId() {
    if (id_ != 0) g_source_remove(id_);
  }

 private:
  guint id_;
};

void write_error(std::FILE* err, const std::string& text) {
  std::fprintf(err, "%s%s\n", failure_prefix, text.c_str());
  std::fflush(err);
}

// How the follower's loop ends: the first reason to stop sets the exit status.
class Ending {
 public:
  explicit Ending(GMainLoop* loop) : loop_(loop) {}

  void stop(int status) {
    if (stopped_) return;
    stopped_ = true;
    status_ = status;
    g_main_loop_quit(loop_);
  }

  // Runs the loop unless a stop came first, such as a signal during the connection.
  int run() {
    if (!stopped_) g_main_loop_run(loop_);
    return status_;
  }

 private:
  GMainLoop* loop_;
  bool stopped_ = false;
  int status_ = 0;
};

class Follower {
 public:
  Follower(GDBusConnection* connection, FollowOptions options, Ending& ending, std::FILE* out,
           std::FILE* err)
      : connection_(retain(connection)), options_(options), ending_(ending), out_(out), err_(err) {
    closed_handler_ =
        g_signal_connect(connection_.get(), "closed", G_CALLBACK(&Follower::on_closed), this);
    watch_ = g_bus_watch_name_on_connection(connection_.get(), window_bus_name,
                                            G_BUS_NAME_WATCHER_FLAGS_NONE, &Follower::on_appeared,
                                            &Follower::on_vanished, this, nullptr);
  }
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;
  Follower(Follower&&) = delete;
  Follower& operator=(Follower&&) = delete;
  ~Follower() {
    forget_window();
    g_bus_unwatch_name(watch_);
    g_signal_handler_disconnect(connection_.get(), closed_handler_);
  }

 private:
  static void on_appeared(GDBusConnection* /*connection*/, const gchar* /*name*/,
                          const gchar* owner, gpointer self) {
    static_cast<Follower*>(self)->follow_window(owner);
  }

  static void on_vanished(GDBusConnection* /*connection*/, const gchar* /*name*/, gpointer self) {
    auto* follower = static_cast<Follower*>(self);
    follower->forget_window();
    follower->lyrics_ = {};
    follower->show();
  }

  static void on_closed(GDBusConnection* /*connection*/, gboolean /*remote_peer_vanished*/,
                        GError* /*error*/, gpointer self) {
    auto* follower = static_cast<Follower*>(self);
    write_error(follower->err_, "the session bus closed.");
    follower->ending_.stop(1);
  }

  // Listens before it asks, so no change between the answer and the first signal is missed.
  void follow_window(const gchar* owner) {
    forget_window();
    lyrics_ = {.window = true, .state = {}};
    subscription_ = g_dbus_connection_signal_subscribe(
        connection_.get(), owner, properties_interface, "PropertiesChanged", lyrics_object_path,
        lyrics_interface, G_DBUS_SIGNAL_FLAGS_NONE, &Follower::on_properties_changed, this,
        nullptr);
    pending_.reset(g_cancellable_new());
    g_dbus_connection_call(connection_.get(), owner, lyrics_object_path, properties_interface,
                           "GetAll", g_variant_new("(s)", lyrics_interface),
                           G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           pending_.get(), &Follower::on_all_properties, this);
  }

  void forget_window() {
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
    subscription_ = 0;
    if (pending_) g_cancellable_cancel(pending_.get());
    pending_.reset();
  }

  static void on_all_properties(GObject* connection, GAsyncResult* result, gpointer self) {
    ErrorSlot error;
    const VariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, error.out()));
    // A cancelled call belongs to a window that is gone, perhaps with this follower.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto* follower = static_cast<Follower*>(self);
    // A window that owns the name but has not exported its object yet answers with an error. The
    // object starts from the empty state and signals every change from there, so starting from
    // the empty state too misses nothing.
    if (reply) {
      const VariantPtr properties(g_variant_get_child_value(reply.get(), 0));
      follower->lyrics_.state = {};
      apply_lyrics_properties(follower->lyrics_.state, properties.get());
    }
    follower->show();
  }

  static void on_properties_changed(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                    const gchar* /*path*/, const gchar* /*interface*/,
                                    const gchar* /*signal*/, GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    auto* follower = static_cast<Follower*>(self);
    const VariantPtr changed(g_variant_get_child_value(parameters, 1));
    apply_lyrics_properties(follower->lyrics_.state, changed.get());
    follower->show();
  }

  // Prints the line when it differs from the last one: a change the line does not show, such as
  // the position, must not wake the status bar.
  void show() {
    auto line = options_.json ? follow_json_line(lyrics_) : follow_text_line(lyrics_);
    if (line == shown_) return;
    line.push_back('\n');
    const bool written =
        std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
    if (!written) {
      // A reader that went away is how a status bar ends its command.
      if (errno == EPIPE) return ending_.stop(0);
      write_error(err_, std::string("cannot write the lyrics: ") + std::strerror(errno));
      return ending_.stop(1);
    }
    line.pop_back();
    shown_ = std::move(line);
  }

  GObjectPtr<GDBusConnection> connection_;
  FollowOptions options_;
  Ending& ending_;
  std::FILE* out_;
  std::FILE* err_;
  gulong closed_handler_ = 0;
  guint watch_ = 0;
  guint subscription_ = 0;
  GObjectPtr<GCancellable> pending_;
  FollowedLyrics lyrics_;
  std::optional<std::string> shown_;
};

gboolean on_stop_signal(gpointer ending) {
  static_cast<Ending*>(ending)->stop(0);
  return G_SOURCE_CONTINUE;
}

// A pipe whose reader closed its end reports an error on ours, long before the next lyric line
// would find out by failing to be written.
gboolean on_output_gone(gint /*descriptor*/, GIOCondition /*condition*/, gpointer ending) {
  static_cast<Ending*>(ending)->stop(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_follow(const FollowOptions& options) {
  platform::make_standard_streams_safe();
  const MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  Ending ending(loop.get());
  // Caught from the start, so a status bar that stops the follower at once still sees it end well.
  const SourceId interrupt(g_unix_signal_add(SIGINT, &on_stop_signal, &ending));
  const SourceId terminate(g_unix_signal_add(SIGTERM, &on_stop_signal, &ending));
  const SourceId output_gone(g_unix_fd_add(
      STDOUT_FILENO, static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP), &on_output_gone, &ending));
  ErrorSlot error;
  const GObjectPtr<GDBusConnection> connection(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!connection) {
    write_error(stderr, error.get()->message);
    return 1;
  }
  // The follower ends on its own terms, with its status, when the bus goes.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  Follower follower(connection.get(), options, ending, stdout, stderr);
  return ending.run();
}

}  // namespace mirl::lyrics_bus
