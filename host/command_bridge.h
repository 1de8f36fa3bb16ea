#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/catalog/catalog_records.h"
#include "host/media/deadline.h"
#include "host/media/media_session.h"
#include "host/result.h"

namespace mirl::bridge {

// The work behind the five commands. Production passes the media and catalog entry points;
// tests pass fakes. A command on one player gets the deadline that began when its call arrived.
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
};

// Where a command's work runs. Each lane has threads of its own, so no kind of call can keep
// another waiting: many slow artwork fetches or catalog calls never hold up a snapshot, and
// transport calls to one player are answered strictly in their order of arrival.
enum class Lane {
  sessions,  // media_sessions
  control,   // media_control and media_seek, one call at a time per player
  artwork,   // media_artwork, a few at a time
  catalog,   // lyric_catalog, whose gate admits two at a time
};

// A decoded call ready to run; running it answers the JSON text of the reply or the error text.
// It owns copies of everything it needs, so it may run on any thread.
struct CommandJob {
  Lane lane = Lane::sessions;
  std::function<Result<std::string>()> run;
  // The player a media command acts on: a lane keeps the calls of one key in their order.
  std::string key{};
};

// The name is none of the five commands: the shell serves it or turns it away.
struct NotACommand {};

using Dispatch = std::variant<CommandJob, Failure, NotACommand>;

// Compares the name with the five commands and decodes their arguments in their listed order.
// A bad argument answers its Failure at once.
Dispatch prepare_command(const CommandHandlers& handlers, std::string_view name,
                         const nlohmann::json& args);

// One call as the page posts it: {"cmd": name, "args": record}.
struct Call {
  std::string command;
  nlohmann::json args;
};

Result<Call> parse_call(std::string_view message);

// The window operations the shell opens to the page.
struct WindowHandlers {
  std::function<void(bool on)> set_always_on_top;
  std::function<void(bool on)> set_fullscreen;
  std::function<bool()> is_fullscreen;
};

inline constexpr std::string_view set_always_on_top_command = "set_always_on_top";
inline constexpr std::string_view set_fullscreen_command = "set_fullscreen";
inline constexpr std::string_view is_fullscreen_command = "is_fullscreen";

inline constexpr std::string_view control_character_name_text =
    "The command name holds a control character.";

// Serves a name that is not one of the five commands: the three window operations,
// `control_character_name_text` for a name with a control character in it, and
// "Command {} not found" for everything else. Answers the JSON text of the reply.
Result<std::string> run_shell_command(const WindowHandlers& handlers, std::string_view name,
                                      const nlohmann::json& args);

// The JSON forms of the answers, keys in their fixed order.
std::string sessions_json(const std::vector<media::MediaSession>& sessions);
std::string catalog_answer_json(const catalog::CatalogAnswer& answer);

}  // namespace mirl::bridge
