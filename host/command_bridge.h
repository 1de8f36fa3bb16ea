#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/catalog/catalog_records.h"
#include "host/lyric_files/local_lyrics.h"
#include "host/lyrics_bus/lyrics_state.h"
#include "host/media/deadline.h"
#include "host/media/media_session.h"
#include "host/result.h"
#include "host/strip_placement.h"

namespace mirl::bridge {

// The work behind the commands that run off the window's thread. Production passes the media and
// catalog entry points; tests pass fakes. A command on one player gets the deadline that began
// when its call arrived.
struct CommandHandlers {
  std::function<Result<std::vector<media::MediaSession>>()> media_sessions;
  std::function<Result<bool>(std::string_view id, std::string_view action,
                             const media::Deadline& deadline)>
      media_control;
  // Moves the player to `position` seconds, a finite number, 0 or more.
  std::function<Result<bool>(std::string_view id, double position, const media::Deadline& deadline)>
      media_seek;
  std::function<Result<std::optional<std::string>>(std::string_view id, std::string_view title,
                                                   std::string_view artist, std::string_view album,
                                                   const media::Deadline& deadline)>
      media_artwork;
  std::function<Result<catalog::CatalogAnswer>(const catalog::CatalogRequest& request)>
      lyric_catalog;
  // The lyrics the user keeps in their own files for the track the session plays; nothing when
  // there are none or none can be read.
  std::function<Result<std::optional<lyric_files::LocalLyrics>>(std::string_view id)> local_lyrics =
      nullptr;
};

// The window operations the shell opens to the page. They touch GTK, so they run on the window's
// thread.
struct WindowHandlers {
  std::function<void(bool on)> set_always_on_top;
  std::function<void(bool on)> set_fullscreen;
  std::function<bool()> is_fullscreen;
  // Hands the lyrics the page shows to the object the window exports on the session bus, which
  // GDBus serves from the window's thread.
  std::function<void(const lyrics_bus::LyricsState& state)> show_lyrics_state = nullptr;
  // The lyric strip: the window turned into it at a stored place (or its default one), answering
  // the place it took and whether it is see-through; back; where it is; moved and sized by the
  // window manager from the pointer.
  std::function<nlohmann::ordered_json(const std::optional<strip::Rect>& stored)> enter_strip =
      nullptr;
  std::function<void()> leave_strip = nullptr;
  std::function<nlohmann::ordered_json()> strip_place = nullptr;
  std::function<void()> strip_move = nullptr;
  std::function<Result<bool>(std::string_view edge)> strip_resize = nullptr;
};

// Every handler the command table reaches.
struct HostHandlers {
  CommandHandlers commands;
  WindowHandlers window;
};

// Where a command's work runs. Each worker lane has threads of its own, so no kind of call can
// keep another waiting: many slow artwork fetches or catalog calls never hold up a snapshot, and
// transport calls to one player are answered strictly in their order of arrival.
enum class Lane {
  sessions,     // media_sessions
  control,      // media_control and media_seek, one call at a time per player
  artwork,      // media_artwork, a few at a time
  catalog,      // lyric_catalog, whose gate admits two at a time
  lyric_files,  // local_lyrics, a few at a time, so a slow disk holds up only lyric lookups
  // The window's own thread, inside the dispatch: the window operations and lyrics_state. No
  // worker lane (host/work_lanes.h) runs these.
  main,
};

// How long the page waits for a command at most: by then it is answered `answer` (JSON text),
// and the work's own answer, when it comes, is dropped.
struct Deadline {
  std::chrono::milliseconds after;
  std::string_view answer;
};

// A decoded call ready to run; running it answers the JSON text of the reply or the error text.
// It owns copies of everything it needs, so it may run on any thread its lane allows.
struct CommandJob {
  Lane lane = Lane::sessions;
  std::function<Result<std::string>()> run;
  std::optional<Deadline> deadline = std::nullopt;
  // The player a media command acts on: a lane keeps the calls of one key in their order.
  std::string key{};
};

// local_lyrics reads the user's disks, which may be slow or hang (a sleeping drive, a network
// mount): the page then goes on to the network as if no file were there.
inline constexpr Deadline local_lyrics_deadline{std::chrono::seconds(3), "null"};

// The name is none of the table's commands: the shell turns it away.
struct NotACommand {};

using Dispatch = std::variant<CommandJob, Failure, NotACommand>;

// The one dispatcher: looks the name up in the command table, byte for byte, and decodes the
// command's arguments in their listed order. A bad argument answers its Failure at once; a job
// on Lane::main must be run on the window's thread.
Dispatch prepare_call(const HostHandlers& handlers, std::string_view name,
                      const nlohmann::json& args);

// The answer to a name that is no command: `control_character_name_text` for a name with a
// control character in it, and "Command {} not found" for everything else.
Failure unknown_command(std::string_view name);

// The commands that run off the window's thread, as prepare_call decodes them; a window
// operation's name is NotACommand here.
Dispatch prepare_command(const CommandHandlers& handlers, std::string_view name,
                         const nlohmann::json& args);

// One call as the page posts it: {"cmd": name, "args": record}.
struct Call {
  std::string command;
  nlohmann::json args;
};

Result<Call> parse_call(std::string_view message);

inline constexpr std::string_view control_character_name_text =
    "The command name holds a control character.";

// Runs a window operation at once; every other name answers unknown_command(name). Answers the
// JSON text of the reply.
Result<std::string> run_shell_command(const WindowHandlers& handlers, std::string_view name,
                                      const nlohmann::json& args);

// The JSON forms of the answers, keys in their fixed order.
std::string sessions_json(const std::vector<media::MediaSession>& sessions);
std::string catalog_answer_json(const catalog::CatalogAnswer& answer);

}  // namespace mirl::bridge
