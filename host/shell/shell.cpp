#include "host/shell/shell.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/app_config.h"
#include "host/catalog/catalog_client.h"
#include "host/command_bridge.h"
#include "host/lyric_files/session_lyrics.h"
#include "host/lyrics_bus/exported_lyrics.h"
#include "host/media/media_bridge.h"
#include "host/media_commands.h"
#include "host/platform/windowed_media_backend.h"
#include "host/shell/document_scheme.h"
#include "host/shell/script_bridge.h"
#include "host/shell/silent_bus.h"
#include "host/shell/strip_window.h"
#include "host/shell/system_faces.h"
#include "host/shell/web_memory.h"
#include "host/shell/web_sandbox.h"
#include "host/shell/webkit_handles.h"
#include "host/test_overrides.h"

namespace mirl::shell {
namespace {

bridge::CommandHandlers production_commands() {
  auto media = std::make_shared<const media::MediaBridge>(platform::make_windowed_media_backend());
  auto handlers = media_command_handlers(media);
  handlers.lyric_catalog = catalog::lyric_catalog;
  handlers.local_lyrics = [media, home = std::string(g_get_home_dir())](std::string_view id) {
    return lyric_files::session_local_lyrics(
        [&media](std::string_view session) { return media->session_track(session); }, id, home,
        lyric_files::find_local_lyrics);
  };
  return handlers;
}

std::string display_failure() {
  const char* x11 = std::getenv("DISPLAY");              // NOLINT(concurrency-mt-unsafe)
  const char* wayland = std::getenv("WAYLAND_DISPLAY");  // NOLINT(concurrency-mt-unsafe)
  const bool none = (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
  if (none) {
    return "no display is available (DISPLAY and WAYLAND_DISPLAY are unset)";
  }
  return std::string("cannot open display ") + (x11 != nullptr && *x11 != '\0' ? x11 : wayland);
}

GdkRGBA background_color() {
  constexpr double channel = 255.0;
  return {config::window.red / channel, config::window.green / channel,
          config::window.blue / channel, 1.0};
}

// The website data (local storage above all) lives per user under the identifier and stays
// between runs.
GObjectPtr<WebKitWebsiteDataManager> make_data_manager() {
  const std::string folder(config::identifier);
  const CharPtr data(g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr));
  const CharPtr cache(g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr));
  return adopt(WEBKIT_WEBSITE_DATA_MANAGER(webkit_website_data_manager_new(
      "base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr)));
}

// The window and the web view's own surface both start in the page's background colour, so no
// theme colour can show before WebKit's first frame. The style is given to these two widgets
// alone: on the whole screen it would also darken the web view's pop-up menus.
void paint_background(GtkWidget* widget) {
  const auto css = adopt(gtk_css_provider_new());
  // The lyric strip marks both widgets see-through while the page paints its own background.
  char rule[128];
  std::snprintf(rule, sizeof rule,
                "* { background-color: #%02x%02x%02x; } .mirl-see-through { background-color: "
                "transparent; }",
                config::window.red, config::window.green, config::window.blue);
  gtk_css_provider_load_from_data(css.get(), rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

class Shell {
 public:
  Shell()
      : services_(config::service_addresses_from_environment()),
        policy_(config::content_security_policy(services_)),
        automated_(test_overrides::is_set_to(test_overrides::allow_automation_variable, "1")),
        bridge_(production_commands(), window_handlers()) {}
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  ~Shell() {
    if (window_ != nullptr) {
      gtk_widget_destroy(window_);
    }
  }

  void build(SandboxTrial& sandbox, SystemFaces& faces) {
    context_ = make_web_context(make_data_manager().get(), web_memory);
    // Before the first web process starts: the page parses what outside services send, so a flaw
    // reached through a lyric answer should stay inside a sandboxed process.
    if (const auto problem = sandbox.problem()) {
      tell(unsandboxed_notice(*problem));
    } else {
      webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
    }
    if (!test_overrides::is_set_to(test_overrides::quiet_root_variable, "1")) {
      if (const auto notice = root_notice(getuid(), geteuid())) tell(*notice);
    }
    register_document_scheme(context_.get(), policy_);
    if (automated_) {
      webkit_web_context_set_automation_allowed(context_.get(), TRUE);
      g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started),
                       this);
    }
    content_ = adopt(webkit_user_content_manager_new());
    build_window();
    build_view();
    bridge_.attach(content_.get(), view_, services_, notice_, faces.take());
  }

  // Exports the lyrics the page reports on the application's own connection, so panels find them
  // under its bus name. Without it the page's reports change nothing.
  void export_lyrics(GDBusConnection* connection) {
    auto exported = lyrics_bus::ExportedLyrics::register_on(connection);
    if (!exported.ok()) {
      std::fprintf(stderr, "Mirl: %s\n", exported.error().c_str());
      return;
    }
    lyrics_ = std::move(exported).value();
  }

  // Brings the window to the front, as a second start of the app asks.
  void present() {
    if (window_ == nullptr) return;
    gtk_window_present_with_time(GTK_WINDOW(window_), user_time(window_));
  }

  // The page's processes take longer to start than the rest of the window, so they are set off
  // first and start while the window is dressed and shown.
  void start_loading() {
    if (test_overrides::is_set_to(test_overrides::hold_load_variable, "1")) {
      // A test photographs the window before anything is loaded, then lets it go on by closing
      // (or writing to) standard input. Not a signal: WebKit's JavaScript engine owns SIGUSR1.
      g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                    on_release_load, this);
    } else {
      load_start_document();
    }
  }

  void run() {
    // Ended from outside (a session logout, Ctrl+C, a test), it closes like a closed window, so
    // WebKit can still write the page's local storage to disk.
    g_unix_signal_add(SIGTERM, on_terminate, this);
    g_unix_signal_add(SIGINT, on_terminate, this);
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    gtk_main();
  }

 private:
  bridge::WindowHandlers window_handlers() {
    return {
        .set_always_on_top =
            [this](bool on) { gtk_window_set_keep_above(GTK_WINDOW(window_), on); },
        .set_fullscreen =
            [this](bool on) {
              on ? gtk_window_fullscreen(GTK_WINDOW(window_))
                 : gtk_window_unfullscreen(GTK_WINDOW(window_));
            },
        .is_fullscreen =
            [this] {
              GdkWindow* surface = gtk_widget_get_window(window_);
              return surface != nullptr &&
                     (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
            },
        .show_lyrics_state =
            [this](const lyrics_bus::LyricsState& state) {
              if (lyrics_) lyrics_->update(state);
            },
        .enter_strip =
            [this](const std::optional<strip::Rect>& stored) { return strip_->enter(stored); },
        .leave_strip = [this] { strip_->leave(); },
        .strip_place = [this] { return strip_->place(); },
        .strip_move = [this] { strip_->begin_move(); },
        .strip_resize = [this](std::string_view edge) { return strip_->begin_resize(edge); },
    };
  }

  void build_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const std::string title(config::window.title);
    const std::string label(config::window.label);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_role(GTK_WINDOW(window_), label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), config::window.width, config::window.height);
    GdkGeometry limits{};
    limits.min_width = config::window.min_width;
    limits.min_height = config::window.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window_), TRUE);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), TRUE);
    StripWindow::prepare_visual(GTK_WINDOW(window_));
    paint_background(window_);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroyed), this);
  }

  void build_view() {
    // The view can be driven by WebDriver only when it is made for that from the start.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                         "user-content-manager", content_.get(),
                                         "is-controlled-by-automation", automated_, nullptr));
    const auto background = background_color();
    webkit_web_view_set_background_color(view_, &background);
    paint_background(GTK_WIDGET(view_));
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    strip_ = std::make_unique<StripWindow>(GTK_WINDOW(window_), view_);
  }

  // A notice for the user: on standard error at once, and in the page's status line.
  void tell(const std::string& notice) {
    std::fprintf(stderr, "Mirl: %s\n", notice.c_str());
    notice_ += (notice_.empty() ? "" : " ") + notice;
  }

  // The X server's time, which window managers take as a user's request rather than a window
  // stealing the focus; elsewhere the current time.
  static guint32 user_time(GtkWidget* window) {
    GdkWindow* surface = gtk_widget_get_window(window);
    if (surface != nullptr && GDK_IS_X11_WINDOW(surface)) return gdk_x11_get_server_time(surface);
    return GDK_CURRENT_TIME;
  }

  void load_start_document() { webkit_web_view_load_uri(view_, config::start_document().c_str()); }

  static gboolean on_release_load(gint /*fd*/, GIOCondition /*condition*/, gpointer self) {
    static_cast<Shell*>(self)->load_start_document();
    return G_SOURCE_REMOVE;
  }

  static gboolean on_terminate(gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    if (shell->window_ != nullptr) {
      gtk_widget_destroy(shell->window_);
    }
    return G_SOURCE_CONTINUE;
  }

  static void on_window_destroyed(GtkWidget* /*window*/, gpointer self) {
    static_cast<Shell*>(self)->window_ = nullptr;
    gtk_main_quit();
  }

  // The view never leaves the embedded documents, so no other site can reach the bridge.
  static gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer /*data*/) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
        config::is_app_document(uri)) {
      return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                                    gpointer self) {
    const ApplicationInfoPtr info(webkit_application_info_new());
    const std::string name(config::product_name);
    webkit_application_info_set_name(info.get(), name.c_str());
    webkit_application_info_set_version(info.get(), config::version_major, config::version_minor,
                                        config::version_patch);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_automated_view), self);
  }

  static WebKitWebView* on_create_automated_view(WebKitAutomationSession* /*session*/,
                                                 gpointer self) {
    return static_cast<Shell*>(self)->view_;
  }

  config::ServiceAddresses services_;
  std::string policy_;
  std::string notice_;  // what the user should know about how the page runs; "" for nothing
  bool automated_;
  ScriptBridge bridge_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* window_ = nullptr;    // owned by GTK's list of toplevels until destroyed
  WebKitWebView* view_ = nullptr;  // owned by the window
  // Made and used on the window's thread, where GDBus serves its properties too.
  std::unique_ptr<lyrics_bus::ExportedLyrics> lyrics_;
  std::unique_ptr<StripWindow> strip_;  // the window as a lyric strip, once the view is built
};

// How long start-up waits for the session bus. A bus that has not answered by then (a frozen
// daemon) delays the window by this much at most; the app then runs as a lone instance, with the
// libraries in the process kept off the bus for the rest of the run (see silent_bus.h).
constexpr guint start_bus_deadline_ms = 2000;

// GLib's shared session-bus connection ends the whole process when the bus goes away, and
// libraries in this process (GTK's settings through dconf, for one) use it without asking. Taking
// it first and switching that off keeps a dying bus from closing the window. GLib keeps only a
// weak hold on the connection, so this one keeps it for as long as the app runs. It is asked for
// without blocking and never waited for past the deadline, so a frozen bus cannot keep the window
// from opening.
class SharedBus {
 public:
  SharedBus() = default;
  SharedBus(const SharedBus&) = delete;
  SharedBus& operator=(const SharedBus&) = delete;
  ~SharedBus() {
    if (timer_ != 0) g_source_remove(timer_);
  }

  // Runs the main loop until the bus answers or the deadline passes; answers whether it answered.
  // Either way GLib's attempt has ended when this returns.
  bool reach() {
    pending_ = true;
    cancellable_ = adopt(g_cancellable_new());
    timer_ = g_timeout_add(start_bus_deadline_ms, on_deadline, this);
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), on_answer, this);
    while (pending_) g_main_context_iteration(nullptr, TRUE);
    return connection_ != nullptr;
  }

 private:
  static gboolean on_deadline(gpointer self) {
    auto* bus = static_cast<SharedBus*>(self);
    bus->timer_ = 0;
    g_cancellable_cancel(bus->cancellable_.get());
    return G_SOURCE_REMOVE;
  }

  static void on_answer(GObject* /*source*/, GAsyncResult* result, gpointer self) {
    auto* bus = static_cast<SharedBus*>(self);
    bus->pending_ = false;
    if (bus->timer_ != 0) g_source_remove(bus->timer_);
    bus->timer_ = 0;
    GError* raw_error = nullptr;
    bus->connection_ = adopt(g_bus_get_finish(result, &raw_error));
    const ErrorPtr error(raw_error);
    if (bus->connection_) g_dbus_connection_set_exit_on_close(bus->connection_.get(), FALSE);
  }

  GObjectPtr<GDBusConnection> connection_;
  GObjectPtr<GCancellable> cancellable_;
  guint timer_ = 0;
  bool pending_ = false;
};

// One instance per session, through GApplication's name on the session bus. Only a bus that
// answered is asked: registering calls the bus synchronously, so without one the app runs alone
// at once rather than wait for a bus that may never answer.
GObjectPtr<GApplication> register_instance(bool bus_answered) {
  const std::string identifier(config::identifier);
  auto application = adopt(g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  const auto cancellable = adopt(g_cancellable_new());
  if (!bus_answered) g_cancellable_cancel(cancellable.get());
  ErrorSlot error;
  if (g_application_register(application.get(), cancellable.get(), error.out()) == FALSE) {
    std::fprintf(stderr, "Mirl: runs as a lone instance: %s\n", error.get()->message);
  }
  return application;
}

// A second start: the first instance presents its window, and this one ends.
int hand_over_to_first_instance(GApplication* application) {
  g_application_activate(application);
  g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, nullptr);
  return 0;
}

void on_activate(GApplication* /*application*/, gpointer shell) {
  static_cast<Shell*>(shell)->present();
}

}  // namespace

int run_windowed(int /*argc*/, char** /*argv*/) {
  choose_web_process_environment();
  const std::string identifier(config::identifier);
  const std::string name(config::product_name);
  g_set_prgname(identifier.c_str());
  g_set_application_name(name.c_str());
  SharedBus bus;
  const bool bus_answered = bus.reach();
  const auto application = register_instance(bus_answered);
  if (g_application_get_is_registered(application.get()) != FALSE &&
      g_application_get_is_remote(application.get()) != FALSE) {
    return hand_over_to_first_instance(application.get());
  }
  // Before GTK starts, and with GLib's attempt over, so no other thread reads the environment.
  if (!bus_answered) keep_libraries_off_the_bus();
  // Both run while GTK starts and the web context is made, which need nothing from them.
  SandboxTrial sandbox;
  SystemFaces faces;
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    std::fprintf(stderr, "Could not start Mirl: %s\n", display_failure().c_str());
    return 1;
  }
  // Set after GTK's start-up, which derives its own class from the program name.
  gdk_set_program_class(name.c_str());
  Shell shell;
  shell.build(sandbox, faces);
  shell.start_loading();
  // Installed, the icon theme has the app's icon; from the build folder, the copy built into
  // this module stands in as part of the theme. Before the window is shown, which takes it.
  gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), "/com/mirl/desktop/icons");
  gtk_window_set_default_icon_name(identifier.c_str());
  // Only an instance that holds the application's name has a connection here; a lone one exports
  // nothing, as no panel could find it.
  if (GDBusConnection* connection = g_application_get_dbus_connection(application.get())) {
    shell.export_lyrics(connection);
  }
  g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &shell);
  shell.run();
  return 0;
}

}  // namespace mirl::shell
