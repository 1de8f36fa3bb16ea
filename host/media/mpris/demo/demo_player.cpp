// A small MPRIS player of the project's own: it plays nothing, but reports and changes its
// state like a real one, so tests and `make run` have a player to follow and drive.
#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/glib_handles.h"
#include "host/media/mpris/demo/demo_options.h"

namespace mirl::demo {
namespace {

using mirl::CharPtr;
using mirl::ErrorSlot;
using mirl::GObjectPtr;
using mirl::MainLoopPtr;
using mirl::NodeInfoPtr;
using mirl::own_variant;
using mirl::VariantPtr;

constexpr const char* mpris_path = "/org/mpris/MediaPlayer2";
constexpr const char* root_interface = "org.mpris.MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";
constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";
constexpr const char* control_path = "/com/mirl/DemoPlayer";

constexpr const char* introspection_xml = R"(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Shuffle" type="b" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="com.mirl.DemoPlayer.Control">
    <method name="SetMetadata"><arg name="metadata" type="a{sv}" direction="in"/></method>
    <method name="SetStatus"><arg name="status" type="s" direction="in"/></method>
    <method name="SetPosition"><arg name="position" type="x" direction="in"/></method>
    <method name="SetRate"><arg name="rate" type="d" direction="in"/></method>
    <method name="SetCapability">
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="b" direction="in"/>
    </method>
    <method name="SetDelay"><arg name="milliseconds" type="u" direction="in"/></method>
    <method name="LeaveBus"/>
    <method name="GetCalls"><arg name="calls" type="as" direction="out"/></method>
    <method name="GetCallDetails"><arg name="calls" type="as" direction="out"/></method>
    <method name="GetHeldCalls"><arg name="count" type="u" direction="out"/></method>
  </interface>
</node>)";

VariantPtr build_metadata(const DemoOptions& options) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  if (!options.track_id.empty()) {
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
                          g_variant_new_object_path(options.track_id.c_str()));
  }
  if (options.title) {
    g_variant_builder_add(&builder, "{sv}", "xesam:title",
                          g_variant_new_string(options.title->c_str()));
  }
  if (!options.artists.empty()) {
    std::vector<const gchar*> artists;
    for (const auto& artist : options.artists) artists.push_back(artist.c_str());
    g_variant_builder_add(&builder, "{sv}", "xesam:artist",
                          g_variant_new_strv(artists.data(), static_cast<gssize>(artists.size())));
  }
  if (options.album) {
    g_variant_builder_add(&builder, "{sv}", "xesam:album",
                          g_variant_new_string(options.album->c_str()));
  }
  if (options.length_us) {
    g_variant_builder_add(&builder, "{sv}", "mpris:length",
                          g_variant_new_int64(*options.length_us));
  }
  if (options.art_url) {
    g_variant_builder_add(&builder, "{sv}", "mpris:artUrl",
                          g_variant_new_string(options.art_url->c_str()));
  }
  if (options.url) {
    g_variant_builder_add(&builder, "{sv}", "xesam:url",
                          g_variant_new_string(options.url->c_str()));
  }
  return own_variant(g_variant_builder_end(&builder));
}

// A copy of the metadata with the title marked, as if the player moved to another track.
VariantPtr change_track(GVariant* metadata, std::string_view mark) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  GVariantIter iter;
  g_variant_iter_init(&iter, metadata);
  const gchar* key = nullptr;
  GVariant* raw_value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &raw_value)) {
    const VariantPtr value(raw_value);
    if (std::string_view(key) == "xesam:title" &&
        g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
      const std::string title =
          std::string(g_variant_get_string(value.get(), nullptr)) + std::string(mark);
      g_variant_builder_add(&builder, "{sv}", key, g_variant_new_string(title.c_str()));
    } else {
      g_variant_builder_add(&builder, "{sv}", key, value.get());
    }
  }
  return own_variant(g_variant_builder_end(&builder));
}

// A Player method with its arguments, as a test compares them: "SetPosition /t/1 42500000",
// "Seek -5000000", "Next". Texts and paths stand bare; other values in GVariant's text form.
std::string call_detail(const gchar* method, GVariant* parameters) {
  std::string detail(method);
  const gsize count = parameters == nullptr ? 0 : g_variant_n_children(parameters);
  for (gsize index = 0; index < count; ++index) {
    const VariantPtr value(g_variant_get_child_value(parameters, index));
    detail += ' ';
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
      detail += g_variant_get_string(value.get(), nullptr);
    } else {
      const CharPtr printed(g_variant_print(value.get(), FALSE));
      detail += printed.get();
    }
  }
  return detail;
}

class DemoPlayer {
 public:
  DemoPlayer(DemoOptions options, GMainLoop* loop)
      : options_(std::move(options)),
        loop_(loop),
        metadata_(build_metadata(options_)),
        status_(options_.status),
        rate_(options_.rate),
        anchor_position_us_(options_.position_us),
        anchor_time_us_(g_get_monotonic_time()),
        capabilities_(options_.capabilities),
        delay_ms_(options_.delay_ms) {}

  DemoPlayer(const DemoPlayer&) = delete;
  DemoPlayer& operator=(const DemoPlayer&) = delete;
  DemoPlayer(DemoPlayer&&) = delete;
  DemoPlayer& operator=(DemoPlayer&&) = delete;
  ~DemoPlayer() {
    if (owner_id_ != 0) g_bus_unown_name(owner_id_);
    for (const guint id : registrations_)
      g_dbus_connection_unregister_object(connection_.get(), id);
  }

  // Serves the objects and asks for the name; answers a text when that cannot start.
  Result<bool> start() {
    ErrorSlot error;
    connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!connection_) return Failure{std::string("no session bus: ") + error.get()->message};
    node_.reset(g_dbus_node_info_new_for_xml(introspection_xml, error.out()));
    if (!node_) return Failure{error.get()->message};
    for (const auto& [path, name] :
         {std::pair{mpris_path, root_interface}, std::pair{mpris_path, player_interface},
          std::pair{control_path, "com.mirl.DemoPlayer.Control"}}) {
      static const GDBusInterfaceVTable vtable = {
          &DemoPlayer::on_method_call, nullptr, nullptr, {}};
      const guint id = g_dbus_connection_register_object(
          connection_.get(), path, g_dbus_node_info_lookup_interface(node_.get(), name), &vtable,
          this, nullptr, error.out());
      if (id == 0) return Failure{error.get()->message};
      registrations_.push_back(id);
    }
    const std::string bus_name = "org.mpris.MediaPlayer2." + options_.name;
    if (!g_dbus_is_name(bus_name.c_str())) return Failure{"not a bus name: " + bus_name};
    owner_id_ = g_bus_own_name_on_connection(
        connection_.get(), bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &DemoPlayer::on_name_acquired, &DemoPlayer::on_name_lost, this, nullptr);
    return true;
  }

  [[nodiscard]] int exit_status() const { return exit_status_; }

 private:
  struct DeferredCall {
    DemoPlayer* player;
    GObjectPtr<GDBusMethodInvocation> invocation;
  };

  static void on_name_acquired(GDBusConnection* /*connection*/, const gchar* /*name*/,
                               gpointer self) {
    static_cast<DemoPlayer*>(self)->owned_ = true;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
  }

  static void on_name_lost(GDBusConnection* /*connection*/, const gchar* name, gpointer self) {
    auto* player = static_cast<DemoPlayer*>(self);
    if (!player->owned_) {
      std::fprintf(stderr, "mirl-demo-player: could not own %s\n", name);
      player->exit_status_ = 1;
    }
    g_main_loop_quit(player->loop_);
  }

  static void on_method_call(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                             const gchar* object_path, const gchar* interface_name,
                             const gchar* method_name, GVariant* parameters,
                             GDBusMethodInvocation* raw_invocation, gpointer self) {
    auto* player = static_cast<DemoPlayer*>(self);
    GObjectPtr<GDBusMethodInvocation> invocation(raw_invocation);
    const std::string_view interface(interface_name);
    if (std::string_view(object_path) == control_path) {
      player->control(method_name, parameters, invocation.release());
      return;
    }
    if (interface == player_interface) {
      player->calls_.emplace_back(method_name);
      player->call_details_.push_back(call_detail(method_name, parameters));
    }
    if (player->delay_ms_ == 0) {
      player->answer(invocation.release());
      return;
    }
    ++player->held_calls_;
    auto deferred = std::make_unique<DeferredCall>(DeferredCall{player, std::move(invocation)});
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, player->delay_ms_, &DemoPlayer::on_delay_over, deferred.release(),
        [](gpointer data) { std::unique_ptr<DeferredCall>(static_cast<DeferredCall*>(data)); });
  }

  static gboolean on_delay_over(gpointer data) {
    auto* deferred = static_cast<DeferredCall*>(data);
    --deferred->player->held_calls_;
    deferred->player->answer(deferred->invocation.release());
    return G_SOURCE_REMOVE;
  }

  // Handles an MPRIS call now; `invocation` is consumed by the reply.
  void answer(GDBusMethodInvocation* invocation) {
    const std::string_view interface = g_dbus_method_invocation_get_interface_name(invocation);
    const std::string_view method = g_dbus_method_invocation_get_method_name(invocation);
    GVariant* parameters = g_dbus_method_invocation_get_parameters(invocation);
    if (interface == properties_interface) {
      answer_properties(method, parameters, invocation);
    } else if (interface == player_interface) {
      player_method(method, parameters);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);  // Raise and Quit do nothing
    }
  }

  void answer_properties(std::string_view method, GVariant* parameters,
                         GDBusMethodInvocation* invocation) {
    const gchar* interface = nullptr;
    if (method == "GetAll") {
      g_variant_get(parameters, "(&s)", &interface);
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(@a{sv})", all_properties(interface)));
    } else if (method == "Get") {
      const gchar* name = nullptr;
      g_variant_get(parameters, "(&s&s)", &interface, &name);
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(v)", property(interface, name)));
    } else {  // Set: the bus already checked that the property is writable and of its type
      const gchar* name = nullptr;
      GVariant* raw_value = nullptr;
      g_variant_get(parameters, "(&s&sv)", &interface, &name, &raw_value);
      const VariantPtr value(raw_value);
      if (std::string_view(name) == "Rate") set_rate(g_variant_get_double(value.get()));
      if (std::string_view(name) == "Volume") {
        volume_ = g_variant_get_double(value.get());
        emit_changed("Volume", g_variant_new_double(volume_));
      }
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GVariant* all_properties(std::string_view interface) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    const GDBusInterfaceInfo* info =
        g_dbus_node_info_lookup_interface(node_.get(), std::string(interface).c_str());
    for (GDBusPropertyInfo** each = info->properties; each != nullptr && *each != nullptr; ++each) {
      g_variant_builder_add(&builder, "{sv}", (*each)->name, property(interface, (*each)->name));
    }
    return g_variant_builder_end(&builder);
  }

  GVariant* property(std::string_view interface, std::string_view name) {
    if (interface == root_interface) return root_property(name);
    if (name == "PlaybackStatus") return g_variant_new_string(status_.c_str());
    if (name == "LoopStatus") return g_variant_new_string("None");
    if (name == "Rate") return g_variant_new_double(rate_);
    if (name == "Shuffle") return g_variant_new_boolean(FALSE);
    if (name == "Metadata") return metadata_.get();
    if (name == "Volume") return g_variant_new_double(volume_);
    if (name == "Position") return g_variant_new_int64(position_us());
    if (name == "MinimumRate") return g_variant_new_double(std::min(rate_, -16.0));
    if (name == "MaximumRate") return g_variant_new_double(std::max(rate_, 16.0));
    return g_variant_new_boolean(capability(name));
  }

  static GVariant* root_property(std::string_view name) {
    if (name == "Identity") return g_variant_new_string("Mirl demo player");
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") {
      return g_variant_new_strv(nullptr, 0);
    }
    return g_variant_new_boolean(FALSE);
  }

  [[nodiscard]] bool capability(std::string_view name) const {
    if (name == "CanPlay") return capabilities_.can_play;
    if (name == "CanPause") return capabilities_.can_pause;
    if (name == "CanGoNext") return capabilities_.can_go_next;
    if (name == "CanGoPrevious") return capabilities_.can_go_previous;
    if (name == "CanSeek") return capabilities_.can_seek;
    return capabilities_.can_control;
  }

  [[nodiscard]] std::int64_t length_us() const {
    gint64 length = 0;
    if (g_variant_lookup(metadata_.get(), "mpris:length", "x", &length)) return length;
    return 0;
  }

  [[nodiscard]] std::int64_t position_us() const {
    auto position = static_cast<double>(anchor_position_us_);
    if (status_ == "Playing") {
      position += static_cast<double>(g_get_monotonic_time() - anchor_time_us_) * rate_;
    }
    position = std::max(position, 0.0);
    const auto length = length_us();
    if (length > 0) position = std::min(position, static_cast<double>(length));
    return static_cast<std::int64_t>(position);
  }

  // Every change of status, rate or position starts the clock again from where it stands.
  void move_to(std::int64_t position) {
    anchor_position_us_ = position;
    anchor_time_us_ = g_get_monotonic_time();
  }

  void player_method(std::string_view method, GVariant* parameters) {
    if (!capabilities_.can_control) return;
    if (method == "PlayPause") {
      if (status_ == "Playing" ? capabilities_.can_pause : capabilities_.can_play) {
        set_status(status_ == "Playing" ? "Paused" : "Playing");
      }
    } else if (method == "Play") {
      if (capabilities_.can_play) set_status("Playing");
    } else if (method == "Pause") {
      if (capabilities_.can_pause) set_status("Paused");
    } else if (method == "Stop") {
      set_status("Stopped");
    } else if (method == "Next" || method == "Previous") {
      const bool next = method == "Next";
      if (next ? capabilities_.can_go_next : capabilities_.can_go_previous) {
        metadata_ = change_track(metadata_.get(), next ? " (next)" : " (previous)");
        move_to(0);
        emit_changed("Metadata", metadata_.get());
      }
    } else if (method == "Seek") {
      if (!capabilities_.can_seek) return;
      gint64 offset = 0;
      g_variant_get(parameters, "(x)", &offset);
      seek_to(position_us() + offset);
    } else if (method == "SetPosition") {
      if (!capabilities_.can_seek) return;
      const gchar* track = nullptr;
      gint64 position = 0;
      g_variant_get(parameters, "(&ox)", &track, &position);
      // As MPRIS asks: a position outside the track, or another track's id, does nothing.
      const gchar* current = nullptr;
      const auto length = length_us();
      if (position >= 0 && (length == 0 || position <= length) &&
          g_variant_lookup(metadata_.get(), "mpris:trackid", "&o", &current) &&
          std::string_view(current) == track) {
        seek_to(position);
      }
    }
  }

  void seek_to(std::int64_t position) {
    move_to(std::max<std::int64_t>(position, 0));
    g_dbus_connection_emit_signal(connection_.get(), nullptr, mpris_path, player_interface,
                                  "Seeked", g_variant_new("(x)", position_us()), nullptr);
  }

  void set_status(const std::string& status) {
    move_to(position_us());
    status_ = status;
    emit_changed("PlaybackStatus", g_variant_new_string(status_.c_str()));
  }

  void set_rate(double rate) {
    move_to(position_us());
    rate_ = rate;
    emit_changed("Rate", g_variant_new_double(rate_));
  }

  void emit_changed(const char* name, GVariant* value) {
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&changed, "{sv}", name, value);
    g_dbus_connection_emit_signal(
        connection_.get(), nullptr, mpris_path, properties_interface, "PropertiesChanged",
        g_variant_new("(sa{sv}as)", player_interface, &changed, nullptr), nullptr);
  }

  void control(std::string_view method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    if (method == "GetCalls") {
      std::vector<const gchar*> names;
      for (const auto& call : calls_) names.push_back(call.c_str());
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@as)", g_variant_new_strv(
                                                 names.data(), static_cast<gssize>(names.size()))));
      return;
    }
    if (method == "GetCallDetails") {
      std::vector<const gchar*> details;
      for (const auto& detail : call_details_) details.push_back(detail.c_str());
      g_dbus_method_invocation_return_value(
          invocation,
          g_variant_new("(@as)",
                        g_variant_new_strv(details.data(), static_cast<gssize>(details.size()))));
      return;
    }
    if (method == "GetHeldCalls") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", held_calls_));
      return;
    }
    if (method == "LeaveBus") {
      g_dbus_method_invocation_return_value(invocation, nullptr);
      g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
      g_bus_unown_name(owner_id_);
      owner_id_ = 0;
      g_main_loop_quit(loop_);
      return;
    }
    if (const auto refused = change(method, parameters)) {
      g_dbus_method_invocation_return_dbus_error(invocation, "com.mirl.DemoPlayer.Error.Invalid",
                                                 refused->c_str());
      return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Applies one control change; answers why it was refused, if it was.
  std::optional<std::string> change(std::string_view method, GVariant* parameters) {
    if (method == "SetMetadata") {
      GVariant* raw = nullptr;
      g_variant_get(parameters, "(@a{sv})", &raw);
      metadata_.reset(raw);
      emit_changed("Metadata", metadata_.get());
    } else if (method == "SetStatus") {
      const gchar* status = nullptr;
      g_variant_get(parameters, "(&s)", &status);
      set_status(status);
    } else if (method == "SetPosition") {
      gint64 position = 0;
      g_variant_get(parameters, "(x)", &position);
      seek_to(position);
    } else if (method == "SetRate") {
      double rate = 1;
      g_variant_get(parameters, "(d)", &rate);
      set_rate(rate);
    } else if (method == "SetCapability") {
      const gchar* name = nullptr;
      gboolean value = FALSE;
      g_variant_get(parameters, "(&sb)", &name, &value);
      return set_capability(name, value != FALSE);
    } else if (method == "SetDelay") {
      guint32 delay = 0;
      g_variant_get(parameters, "(u)", &delay);
      delay_ms_ = delay;
    }
    return std::nullopt;
  }

  std::optional<std::string> set_capability(std::string_view name, bool value) {
    bool Capabilities::*field = nullptr;
    if (name == "CanPlay") field = &Capabilities::can_play;
    if (name == "CanPause") field = &Capabilities::can_pause;
    if (name == "CanGoNext") field = &Capabilities::can_go_next;
    if (name == "CanGoPrevious") field = &Capabilities::can_go_previous;
    if (name == "CanControl") field = &Capabilities::can_control;
    if (name == "CanSeek") field = &Capabilities::can_seek;
    if (field == nullptr) return "unknown capability " + std::string(name);
    capabilities_.*field = value;
    emit_changed(std::string(name).c_str(), g_variant_new_boolean(value ? TRUE : FALSE));
    return std::nullopt;
  }

  DemoOptions options_;
  GMainLoop* loop_;
  GObjectPtr<GDBusConnection> connection_;
  NodeInfoPtr node_;
  std::vector<guint> registrations_;
  guint owner_id_ = 0;
  bool owned_ = false;
  int exit_status_ = 0;

  VariantPtr metadata_;
  std::string status_;
  double rate_;
  double volume_ = 1;
  std::int64_t anchor_position_us_;
  std::int64_t anchor_time_us_;
  Capabilities capabilities_;
  unsigned delay_ms_;
  // Calls received and not answered yet because of the delay.
  guint32 held_calls_ = 0;
  std::vector<std::string> calls_;
  // The same calls, each with its arguments (call_detail).
  std::vector<std::string> call_details_;
};

gboolean on_stop_signal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace
}  // namespace mirl::demo

int main(int argc, char** argv) {
  using namespace mirl::demo;
  const std::vector<std::string> args(argv + 1, argv + argc);  // NOLINT(*-pointer-arithmetic)
  if (std::ranges::find(args, "--help") != args.end()) {
    std::fputs(demo_usage, stdout);
    return 0;
  }
  auto options = parse_demo_options(args);
  if (!options.ok()) {
    std::fprintf(stderr, "mirl-demo-player: %s\n%s", options.error().c_str(), demo_usage);
    return 2;
  }
  const auto& track_id = options.value().track_id;
  if (!track_id.empty() && !g_variant_is_object_path(track_id.c_str())) {
    std::fprintf(stderr, "mirl-demo-player: --track-id needs an object path, or \"\" for none\n");
    return 2;
  }
  const mirl::MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  g_unix_signal_add(SIGTERM, on_stop_signal, loop.get());
  g_unix_signal_add(SIGINT, on_stop_signal, loop.get());
  DemoPlayer player(std::move(options).value(), loop.get());
  if (auto started = player.start(); !started.ok()) {
    std::fprintf(stderr, "mirl-demo-player: %s\n", started.error().c_str());
    return 1;
  }
  g_main_loop_run(loop.get());
  return player.exit_status();
}
