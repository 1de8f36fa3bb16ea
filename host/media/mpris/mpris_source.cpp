#include "host/media/mpris/mpris_source.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/glib_handles.h"
#include "host/media/artwork.h"
#include "host/media/mpris/mpris_properties.h"
#include "host/media/mpris/session_bus.h"

namespace mirl::media::mpris {
namespace {

constexpr std::string_view player_prefix = "org.mpris.MediaPlayer2.";
constexpr std::string_view mirror_player = "org.mpris.MediaPlayer2.playerctld";
constexpr const char* object_path = "/org/mpris/MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";

// Calls wait as long as D-Bus itself lets them (its default of 25 s): a player that never
// answers is dropped after that instead of holding the snapshot for ever.
constexpr int call_timeout = -1;

Result<VariantPtr> call(GDBusConnection* connection, const char* destination, const char* path,
                        const char* interface, const char* method, GVariant* parameters,
                        const GVariantType* reply_type) {
  ErrorSlot error;
  VariantPtr reply(g_dbus_connection_call_sync(
      connection, destination, path, interface, method, parameters, reply_type,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, call_timeout, nullptr, error.out()));
  if (!reply) return Failure{gerror_text(error.get())};
  return reply;
}

class MprisSession : public Session {
 public:
  MprisSession(GObjectPtr<GDBusConnection> connection, std::string bus_name)
      : connection_(std::move(connection)), bus_name_(std::move(bus_name)) {}

  Result<std::string> source_app_id() override { return bus_name_.substr(player_prefix.size()); }

  Result<MediaProperties> media_properties() override {
    if (const auto* failure = load()) return Failure{*failure};
    return media_properties_of(properties_.get());
  }

  Result<TimelineProperties> timeline_properties() override {
    if (const auto* failure = load()) return Failure{*failure};
    return timeline_properties_of(properties_.get(), read_time_);
  }

  Result<PlaybackStatus> playback_status() override {
    if (const auto* failure = load()) return Failure{*failure};
    return playback_status_of(properties_.get());
  }

  std::optional<double> playback_rate() override {
    if (load() != nullptr) return std::nullopt;
    return playback_rate_of(properties_.get());
  }

  Result<bool> try_toggle_play_pause() override {
    if (const auto* failure = load()) return Failure{*failure};
    const bool playing = playback_status_of(properties_.get()) == PlaybackStatus::playing;
    return transport("PlayPause", playing ? "CanPause" : "CanPlay");
  }

  Result<bool> try_skip_previous() override { return transport("Previous", "CanGoPrevious"); }

  Result<bool> try_skip_next() override { return transport("Next", "CanGoNext"); }

  std::optional<std::string> thumbnail_data_url() override {
    if (load() != nullptr) return std::nullopt;
    const auto url = art_url_of(properties_.get());
    if (url.empty()) return std::nullopt;
    ArtworkFetchSettings settings;
    // Only a test sets this, to trust its local server's throw-away authority; verification
    // itself stays on.
    if (const char* ca_file = std::getenv("MIRL_TEST_CA_FILE"); ca_file != nullptr) {
      settings.ca_file = ca_file;
    }
    return artwork_data_url(url, settings);
  }

 private:
  // Calls a Player method unless the player says it cannot do it, which counts as declining.
  Result<bool> transport(const char* method, const char* capability) {
    if (const auto* failure = load()) return Failure{*failure};
    if (!capability_of(properties_.get(), "CanControl") ||
        !capability_of(properties_.get(), capability)) {
      return false;
    }
    auto reply = call(connection_.get(), bus_name_.c_str(), object_path, player_interface, method,
                      nullptr, nullptr);
    if (!reply.ok()) return Failure{reply.error()};
    return true;
  }

  // Reads every Player property with one GetAll, the first time any is needed; answers the
  // failure's text if that reading failed.
  const std::string* load() {
    if (!loaded_) {
      loaded_ = true;
      auto reply =
          call(connection_.get(), bus_name_.c_str(), object_path, "org.freedesktop.DBus.Properties",
               "GetAll", g_variant_new("(s)", player_interface), G_VARIANT_TYPE("(a{sv})"));
      read_time_ = ticks_since_1601(system_clock_now());
      if (reply.ok()) {
        properties_.reset(g_variant_get_child_value(reply.value().get(), 0));
      } else {
        failure_ = reply.error();
      }
    }
    return properties_ ? nullptr : &failure_;
  }

  GObjectPtr<GDBusConnection> connection_;
  std::string bus_name_;
  bool loaded_ = false;
  VariantPtr properties_;
  std::int64_t read_time_ = 0;
  std::string failure_;
};

struct Player {
  std::string bus_name;
  std::string owner;
};

class MprisManager : public SessionManager {
 public:
  explicit MprisManager(GObjectPtr<GDBusConnection> connection)
      : connection_(std::move(connection)) {}

  Result<SessionList> sessions() override {
    auto names = call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!names.ok()) return Failure{names.error()};
    std::vector<Player> players = owned_players(names.value().get());
    // ListNames has no meaningful order; the order of connecting does.
    std::stable_sort(players.begin(), players.end(), [](const Player& left, const Player& right) {
      return unique_name_before(left.owner, right.owner);
    });
    SessionList list;
    for (auto& player : players) {
      list.push_back(std::make_unique<MprisSession>(
          GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(connection_.get()))),
          std::move(player.bus_name)));
    }
    return list;
  }

 private:
  // The player names in the list with their owners; a player that left meanwhile is dropped.
  std::vector<Player> owned_players(GVariant* names_reply) {
    std::vector<Player> players;
    GVariantIter* raw_iter = nullptr;
    g_variant_get(names_reply, "(as)", &raw_iter);
    const std::unique_ptr<GVariantIter, decltype(&g_variant_iter_free)> iter(raw_iter,
                                                                             &g_variant_iter_free);
    const gchar* name = nullptr;
    while (g_variant_iter_next(iter.get(), "&s", &name)) {
      const std::string_view bus_name(name);
      if (!bus_name.starts_with(player_prefix) || bus_name.size() == player_prefix.size() ||
          bus_name == mirror_player) {
        continue;
      }
      auto owner = call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", name),
                        G_VARIANT_TYPE("(s)"));
      if (!owner.ok()) continue;
      const gchar* unique_name = nullptr;
      g_variant_get(owner.value().get(), "(&s)", &unique_name);
      players.push_back({std::string(bus_name), unique_name});
    }
    return players;
  }

  GObjectPtr<GDBusConnection> connection_;
};

}  // namespace

Result<std::unique_ptr<SessionManager>> request_mpris_manager() {
  auto connection = shared_session_bus();
  if (!connection.ok()) return Failure{connection.error()};
  return std::unique_ptr<SessionManager>(
      std::make_unique<MprisManager>(std::move(connection).value()));
}

}  // namespace mirl::media::mpris
