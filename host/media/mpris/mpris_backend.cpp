#include "host/media/mpris/mpris_backend.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/glib_handles.h"
#include "host/media/error_text.h"
#include "host/media/mpris/art_url.h"
#include "host/media/mpris/mpris_properties.h"
#include "host/media/mpris/session_bus.h"
#include "host/test_overrides.h"

namespace mirl::media::mpris {
namespace {

constexpr std::string_view player_prefix = "org.mpris.MediaPlayer2.";
constexpr std::string_view mirror_player = "org.mpris.MediaPlayer2.playerctld";
constexpr const char* object_path = "/org/mpris/MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";

// How long one step of a manager may take: its own limit, cut to what is left of the command's
// deadline.
std::chrono::milliseconds step_limit(SessionUse use) {
  return use == SessionUse::snapshot ? snapshot_read_timeout : player_call_timeout;
}

// The next step's time in GDBus's milliseconds, or nothing once the deadline has passed.
std::optional<int> step_timeout(const Deadline& deadline, SessionUse use) {
  const auto left = deadline.left(step_limit(use));
  if (left <= std::chrono::milliseconds::zero()) return std::nullopt;
  return static_cast<int>(left.count());
}

Failure out_of_time() {
  return Failure{std::string(timed_out_text)};
}

Result<VariantPtr> call(GDBusConnection* connection, int timeout, const char* destination,
                        const char* path, const char* interface, const char* method,
                        GVariant* parameters, const GVariantType* reply_type) {
  ErrorSlot error;
  VariantPtr reply(g_dbus_connection_call_sync(
      connection, destination, path, interface, method, parameters, reply_type,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, error.out()));
  if (!reply) return Failure{gerror_text(error.get())};
  return reply;
}

struct BusCall {
  std::string destination;
  const char* path;
  const char* interface;
  const char* method;
  VariantPtr parameters;
  const GVariantType* reply_type;
};

struct Answer {
  Result<VariantPtr> reply = Failure{""};
  // When the reply came: the moment a player's Position held.
  Ticks read_time = 0;
};

BusCall name_owner_call(const std::string& bus_name) {
  return {"org.freedesktop.DBus",
          "/org/freedesktop/DBus",
          "org.freedesktop.DBus",
          "GetNameOwner",
          own_variant(g_variant_new("(s)", bus_name.c_str())),
          G_VARIANT_TYPE("(s)")};
}

BusCall player_properties_call(const std::string& bus_name) {
  return {bus_name,
          object_path,
          "org.freedesktop.DBus.Properties",
          "GetAll",
          own_variant(g_variant_new("(s)", player_interface)),
          G_VARIANT_TYPE("(a{sv})")};
}

// Makes a context of its own this thread's default while it lives, so a batch's replies are
// dispatched here, whatever loop the thread may run otherwise.
class PrivateContext {
 public:
  PrivateContext() : context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_.get());
  }
  PrivateContext(const PrivateContext&) = delete;
  PrivateContext& operator=(const PrivateContext&) = delete;
  PrivateContext(PrivateContext&&) = delete;
  PrivateContext& operator=(PrivateContext&&) = delete;
  ~PrivateContext() { g_main_context_pop_thread_default(context_.get()); }

  [[nodiscard]] GMainContext* get() const { return context_.get(); }

 private:
  MainContextPtr context_;
};

// Sends every call at once and waits until each has its answer or has timed out; the answers
// come in the order of the calls. Slow players thus wait side by side, not one after another.
std::vector<Answer> call_all(GDBusConnection* connection, int timeout,
                             const std::vector<BusCall>& calls) {
  struct Waiting {
    Answer* answer;
    std::size_t* open;
  };
  std::vector<Answer> answers(calls.size());
  std::vector<Waiting> waiting;
  waiting.reserve(calls.size());
  std::size_t open = calls.size();
  const PrivateContext context;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    const auto& each = calls[index];
    waiting.push_back({&answers[index], &open});
    g_dbus_connection_call(
        connection, each.destination.c_str(), each.path, each.interface, each.method,
        each.parameters.get(), each.reply_type, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          const auto* slot = static_cast<Waiting*>(data);
          ErrorSlot error;
          VariantPtr reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
          slot->answer->read_time = ticks_since_1601(system_clock_now());
          if (reply) {
            slot->answer->reply = std::move(reply);
          } else {
            slot->answer->reply = Failure{gerror_text(error.get())};
          }
          --*slot->open;
        },
        &waiting.back());
  }
  // Every call ends, answered or timed out, so this loop ends too.
  while (open > 0) g_main_context_iteration(context.get(), TRUE);
  return answers;
}

class MprisSession : public Session {
 public:
  // `reading` is the answer to the player's GetAll when the manager already asked for it.
  MprisSession(GObjectPtr<GDBusConnection> connection, SessionUse use, Deadline deadline,
               std::string bus_name, std::optional<Answer> reading, HttpsDownloader download_https)
      : connection_(std::move(connection)),
        use_(use),
        deadline_(std::move(deadline)),
        bus_name_(std::move(bus_name)),
        reading_(std::move(reading)),
        download_https_(download_https) {}

  Result<std::string> source_app_id() override { return bus_name_.substr(player_prefix.size()); }

  Result<MediaProperties> media_properties() override {
    if (const auto* failure = load()) return Failure{*failure};
    return media_properties_of(properties_.get());
  }

  Result<TimelineProperties> timeline_properties() override {
    if (const auto* failure = load()) return Failure{*failure};
    return timeline_properties_of(properties_.get(), reading_->read_time);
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

  // SetPosition names the track, so a seek meant for a track that has just changed is dropped by
  // the player. Without a track id only the relative Seek is left, by the distance from the
  // Position just read.
  Result<bool> try_change_playback_position(Ticks position) override {
    if (const auto* failure = load()) return Failure{*failure};
    if (!able_to("CanSeek")) return false;
    const std::int64_t target = microseconds_from_ticks(position);
    if (const auto track = track_id_of(properties_.get())) {
      return call_player("SetPosition", g_variant_new("(ox)", track->c_str(), target));
    }
    // Nothing to measure the distance from.
    const auto current = position_microseconds_of(properties_.get());
    if (!current) return false;
    std::int64_t offset = 0;
    if (__builtin_sub_overflow(target, *current, &offset)) {
      offset = target > *current ? std::numeric_limits<std::int64_t>::max()
                                 : std::numeric_limits<std::int64_t>::min();
    }
    return call_player("Seek", g_variant_new("(x)", offset));
  }

  std::optional<std::string> thumbnail_data_url() override {
    if (load() != nullptr) return std::nullopt;
    const auto url = art_url_of(properties_.get());
    if (url.empty()) return std::nullopt;
    ArtworkFetchSettings settings;
    settings.download_https = download_https_;
    // The download gets what the player's reading left of the command's time.
    settings.connect_timeout = deadline_.left(settings.connect_timeout);
    settings.total_timeout = deadline_.left(settings.total_timeout);
    if (settings.total_timeout <= std::chrono::milliseconds::zero()) return std::nullopt;
    // Only a test sets this, to trust its local server's throw-away authority; verification
    // itself stays on.
    if (auto ca_file = test_overrides::text_from(test_overrides::ca_file_variable)) {
      settings.ca_file = std::move(*ca_file);
    }
    return artwork_data_url(url, settings);
  }

  std::optional<std::string> track_url() override {
    if (load() != nullptr) return std::nullopt;
    return track_url_of(properties_.get());
  }

 private:
  // Calls a Player method unless the player says it cannot do it, which counts as declining.
  Result<bool> transport(const char* method, const char* capability) {
    if (const auto* failure = load()) return Failure{*failure};
    if (!able_to(capability)) return false;
    return call_player(method, nullptr);
  }

  // Whether the player lets itself be controlled and says it can do this; the properties are
  // loaded.
  bool able_to(const char* capability) {
    return capability_of(properties_.get(), "CanControl") &&
           capability_of(properties_.get(), capability);
  }

  // Calls a Player method, which takes `parameters` if they are floating; true once it answers.
  Result<bool> call_player(const char* method, GVariant* parameters) {
    // Owned at once, so a call never made still frees floating parameters.
    const VariantPtr owned = own_variant(parameters);
    const auto timeout = step_timeout(deadline_, use_);
    if (!timeout) return out_of_time();
    auto reply = call(connection_.get(), *timeout, bus_name_.c_str(), object_path, player_interface,
                      method, owned.get(), nullptr);
    if (!reply.ok()) return Failure{reply.error()};
    return true;
  }

  // Reads every Player property with one GetAll, the first time any is needed, unless the
  // manager read them already; answers the failure's text if that reading failed.
  const std::string* load() {
    if (!reading_) {
      const auto timeout = step_timeout(deadline_, use_);
      if (!timeout) {
        reading_ = Answer{out_of_time(), 0};
      } else {
        std::vector<BusCall> calls;
        calls.push_back(player_properties_call(bus_name_));
        reading_ = std::move(call_all(connection_.get(), *timeout, calls).front());
      }
    }
    if (!reading_->reply.ok()) return &reading_->reply.error();
    if (!properties_)
      properties_.reset(g_variant_get_child_value(reading_->reply.value().get(), 0));
    return nullptr;
  }

  GObjectPtr<GDBusConnection> connection_;
  SessionUse use_;
  Deadline deadline_;
  std::string bus_name_;
  std::optional<Answer> reading_;
  VariantPtr properties_;
  HttpsDownloader download_https_;
};

class MprisManager : public SessionManager {
 public:
  MprisManager(GObjectPtr<GDBusConnection> connection, SessionUse use, Deadline deadline,
               HttpsDownloader download_https)
      : connection_(std::move(connection)),
        use_(use),
        deadline_(std::move(deadline)),
        download_https_(download_https) {}

  Result<SessionList> sessions() override {
    const auto names_timeout = step_timeout(deadline_, use_);
    if (!names_timeout) return out_of_time();
    auto names =
        call(connection_.get(), *names_timeout, "org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!names.ok()) return Failure{names.error()};
    const auto bus_names = player_names(names.value().get());

    // Every owner, and for a snapshot every player's properties, in one round.
    const bool read_all = use_ == SessionUse::snapshot;
    std::vector<BusCall> calls;
    calls.reserve(read_all ? 2 * bus_names.size() : bus_names.size());
    for (const auto& bus_name : bus_names) calls.push_back(name_owner_call(bus_name));
    if (read_all) {
      for (const auto& bus_name : bus_names) calls.push_back(player_properties_call(bus_name));
    }
    const auto timeout = step_timeout(deadline_, use_);
    if (!timeout) return out_of_time();
    auto answers = call_all(connection_.get(), *timeout, calls);

    std::vector<Player> players;
    players.reserve(bus_names.size());
    for (std::size_t index = 0; index < bus_names.size(); ++index) {
      // A player that left meanwhile has no owner and is dropped.
      const auto& owner = answers[index].reply;
      if (!owner.ok()) continue;
      const gchar* unique_name = nullptr;
      g_variant_get(owner.value().get(), "(&s)", &unique_name);
      std::optional<Answer> properties;
      if (read_all) properties = std::move(answers[bus_names.size() + index]);
      players.push_back({bus_names[index], unique_name, std::move(properties)});
    }
    // ListNames has no meaningful order; the order of connecting does.
    std::stable_sort(players.begin(), players.end(), [](const Player& left, const Player& right) {
      return unique_name_before(left.owner, right.owner);
    });

    SessionList list;
    for (auto& player : players) {
      list.push_back(std::make_unique<MprisSession>(retain(connection_.get()), use_, deadline_,
                                                    std::move(player.bus_name),
                                                    std::move(player.properties), download_https_));
    }
    return list;
  }

 private:
  struct Player {
    std::string bus_name;
    std::string owner;
    std::optional<Answer> properties;
  };

  // The MPRIS players among the bus's names, without the one that only mirrors another.
  static std::vector<std::string> player_names(GVariant* names_reply) {
    std::vector<std::string> players;
    const VariantPtr names(g_variant_get_child_value(names_reply, 0));
    const gsize count = g_variant_n_children(names.get());
    for (gsize index = 0; index < count; ++index) {
      const gchar* name = nullptr;
      g_variant_get_child(names.get(), index, "&s", &name);
      const std::string_view bus_name(name);
      if (!bus_name.starts_with(player_prefix) || bus_name.size() == player_prefix.size() ||
          bus_name == mirror_player) {
        continue;
      }
      players.emplace_back(bus_name);
    }
    return players;
  }

  GObjectPtr<GDBusConnection> connection_;
  SessionUse use_;
  Deadline deadline_;
  HttpsDownloader download_https_;
};

// Holds only the downloader, which never changes: the one connection is the process's shared
// one, so any number of calls on any threads go through it side by side.
class MprisBackend : public MediaBackend {
 public:
  explicit MprisBackend(HttpsDownloader download_https) : download_https_(download_https) {}

  Result<std::unique_ptr<SessionManager>> request_session_manager(
      SessionUse use, const Deadline& deadline) override {
    const auto connect_time = deadline.left(session_bus_deadline);
    if (connect_time <= std::chrono::milliseconds::zero()) return out_of_time();
    auto connection = shared_session_bus(connect_time);
    if (!connection.ok()) return Failure{connection.error()};
    return std::unique_ptr<SessionManager>(std::make_unique<MprisManager>(
        std::move(connection).value(), use, deadline, download_https_));
  }

 private:
  const HttpsDownloader download_https_;
};

}  // namespace

std::unique_ptr<MediaBackend> make_backend(HttpsDownloader download_https) {
  return std::make_unique<MprisBackend>(download_https);
}

}  // namespace mirl::media::mpris
