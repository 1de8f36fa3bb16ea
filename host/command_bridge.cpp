#include "host/command_bridge.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

#include "host/control_characters.h"

namespace mirl::bridge {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Text from players and catalogs may hold bytes that are not UTF-8; they become U+FFFD instead
// of failing the whole answer.
std::string dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Failure invalid_argument(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return Failure{std::move(text)};
}

// Reads one command's arguments by key; keys it is not asked for are ignored.
class ArgumentReader {
 public:
  ArgumentReader(std::string_view command, const json& args) : command_(command), args_(args) {}

  [[nodiscard]] Result<std::string> string(std::string_view key) const {
    return read<std::string>(key, &json::is_string, "a string");
  }
  [[nodiscard]] Result<double> number(std::string_view key) const {
    return read<double>(key, &json::is_number, "a number");
  }
  [[nodiscard]] Result<bool> boolean(std::string_view key) const {
    return read<bool>(key, &json::is_boolean, "a boolean");
  }
  // The whole record, for a command whose arguments have a decoder of their own.
  [[nodiscard]] const json& record() const { return args_; }
  // A span of seconds from a start: a finite number, 0 or more.
  [[nodiscard]] Result<double> seconds(std::string_view key) const {
    auto value = number(key);
    if (!value.ok() || (std::isfinite(value.value()) && value.value() >= 0)) {
      return value;
    }
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value.value());
    std::string reason = "expected a finite number of seconds, 0 or more, found ";
    reason.append(text.data(), written.ptr);
    return invalid_argument(command_, key, reason);
  }

 private:
  [[nodiscard]] const json* find(std::string_view key) const {
    if (!args_.is_object()) {
      return nullptr;
    }
    const auto found = args_.find(key);
    return found == args_.end() ? nullptr : &*found;
  }

  template <typename T>
  [[nodiscard]] Result<T> read(std::string_view key, bool (json::*is_type)() const noexcept,
                               std::string_view expected) const {
    const json* value = find(key);
    if (value == nullptr) {
      return missing(key);
    }
    if (!(value->*is_type)()) {
      return wrong_type(key, expected, *value);
    }
    return value->get<T>();
  }

  [[nodiscard]] Failure missing(std::string_view key) const {
    std::string reason = "command ";
    reason.append(command_).append(" missing required key ").append(key);
    return invalid_argument(command_, key, reason);
  }

  [[nodiscard]] Failure wrong_type(std::string_view key, std::string_view expected,
                                   const json& value) const {
    std::string reason = "expected ";
    reason.append(expected).append(", found ").append(value.type_name());
    return invalid_argument(command_, key, reason);
  }

  std::string_view command_;
  const json& args_;
};

// Turns an exception escaping a command's work into its error text, so a failing command can
// never end the program.
template <typename Work>
std::function<Result<std::string>()> guarded(Work work) {
  return [work = std::move(work)]() -> Result<std::string> {
    try {
      return work();
    } catch (const std::exception& error) {
      return Failure{std::string("The command's work ended abnormally: ") + error.what()};
    } catch (...) {
      return Failure{"The command's work ended abnormally."};
    }
  };
}

// ---- Each command: what it reads from its record, and what it does with it ------------------

struct NoArguments {};

Result<NoArguments> read_nothing(const ArgumentReader& /*args*/) {
  return NoArguments{};
}

// The answer of work that answers a boolean, or its failure's text.
Result<std::string> boolean_answer(const Result<bool>& value) {
  if (!value.ok()) return Failure{value.error()};
  return dump(ordered_json(value.value()));
}

// Reads text arguments into their fields in the order given; the first that is missing or not a
// text answers why.
std::optional<Failure> read_texts(
    const ArgumentReader& args,
    std::initializer_list<std::pair<std::string_view, std::string*>> fields) {
  for (const auto& [key, field] : fields) {
    auto value = args.string(key);
    if (!value.ok()) return Failure{value.error()};
    *field = std::move(value).value();
  }
  return std::nullopt;
}

Result<std::string> run_media_sessions(const HostHandlers& handlers, const NoArguments& /*args*/) {
  auto sessions = handlers.commands.media_sessions();
  if (!sessions.ok()) return Failure{sessions.error()};
  return sessions_json(sessions.value());
}

// A media command's time starts as its call is decoded, so a call that waits its turn behind a
// hung one spends its own time waiting. `id`, the player, is the command's key on its lane.
struct ControlArguments {
  std::string id;
  std::string action;
  media::Deadline deadline = media::Deadline::after(media::control_deadline);
};

Result<ControlArguments> read_control(const ArgumentReader& args) {
  ControlArguments read;
  if (auto failure = read_texts(args, {{"id", &read.id}, {"action", &read.action}})) {
    return *failure;
  }
  return read;
}

Result<std::string> run_media_control(const HostHandlers& handlers, const ControlArguments& args) {
  return boolean_answer(handlers.commands.media_control(args.id, args.action, args.deadline));
}

struct SeekArguments {
  std::string id;
  double position = 0;
  media::Deadline deadline = media::Deadline::after(media::control_deadline);
};

Result<SeekArguments> read_seek(const ArgumentReader& args) {
  auto id = args.string("id");
  if (!id.ok()) return Failure{id.error()};
  const auto position = args.seconds("position");
  if (!position.ok()) return Failure{position.error()};
  return SeekArguments{.id = std::move(id).value(), .position = position.value()};
}

Result<std::string> run_media_seek(const HostHandlers& handlers, const SeekArguments& args) {
  return boolean_answer(handlers.commands.media_seek(args.id, args.position, args.deadline));
}

struct ArtworkArguments {
  std::string id;
  std::string title;
  std::string artist;
  std::string album;
  media::Deadline deadline = media::Deadline::after(media::artwork_deadline);
};

Result<ArtworkArguments> read_artwork(const ArgumentReader& args) {
  ArtworkArguments read;
  if (auto failure = read_texts(args, {{"id", &read.id},
                                       {"title", &read.title},
                                       {"artist", &read.artist},
                                       {"album", &read.album}})) {
    return *failure;
  }
  return read;
}

Result<std::string> run_media_artwork(const HostHandlers& handlers, const ArtworkArguments& args) {
  const auto artwork =
      handlers.commands.media_artwork(args.id, args.title, args.artist, args.album, args.deadline);
  if (!artwork.ok()) return Failure{artwork.error()};
  const auto& url = artwork.value();
  return url ? dump(ordered_json(*url)) : std::string("null");
}

Result<catalog::CatalogRequest> read_catalog_request(const ArgumentReader& args) {
  catalog::CatalogRequest request;
  if (auto failure = read_texts(args, {{"source", &request.source},
                                       {"title", &request.title},
                                       {"artist", &request.artist},
                                       {"album", &request.album}})) {
    return *failure;
  }
  const auto duration = args.number("duration");
  if (!duration.ok()) return Failure{duration.error()};
  request.duration = duration.value();
  return request;
}

Result<std::string> run_lyric_catalog(const HostHandlers& handlers,
                                      const catalog::CatalogRequest& request) {
  const auto answer = handlers.commands.lyric_catalog(request);
  if (!answer.ok()) return Failure{answer.error()};
  return catalog_answer_json(answer.value());
}

Result<std::string> read_session_id(const ArgumentReader& args) {
  return args.string("id");
}

Result<std::string> run_local_lyrics(const HostHandlers& handlers, const std::string& id) {
  const auto found = handlers.commands.local_lyrics(id);
  if (!found.ok()) return Failure{found.error()};
  return found.value() ? dump(lyric_files::to_json(*found.value())) : std::string("null");
}

Result<bool> read_switch(const ArgumentReader& args) {
  return args.boolean("value");
}

Result<std::string> run_set_always_on_top(const HostHandlers& handlers, const bool& on) {
  handlers.window.set_always_on_top(on);
  return std::string("null");
}

Result<std::string> run_set_fullscreen(const HostHandlers& handlers, const bool& on) {
  handlers.window.set_fullscreen(on);
  return std::string("null");
}

Result<std::string> run_is_fullscreen(const HostHandlers& handlers, const NoArguments& /*args*/) {
  return boolean_answer(handlers.window.is_fullscreen());
}

Result<lyrics_bus::LyricsState> read_lyrics_state(const ArgumentReader& args) {
  return lyrics_bus::decode_lyrics_state(args.record());
}

Result<std::string> run_lyrics_state(const HostHandlers& handlers,
                                     const lyrics_bus::LyricsState& state) {
  handlers.window.show_lyrics_state(state);
  return boolean_answer(true);
}

// A stored place that is missing or damaged is no error: the strip then opens at its default.
Result<std::optional<strip::Rect>> read_strip_place(const ArgumentReader& args) {
  const json& record = args.record();
  if (!record.is_object() || !record.contains("place")) return std::optional<strip::Rect>{};
  return strip::read_place(record.at("place"));
}

Result<std::string> run_enter_strip(const HostHandlers& handlers,
                                    const std::optional<strip::Rect>& stored) {
  return dump(handlers.window.enter_strip(stored));
}

Result<std::string> run_leave_strip(const HostHandlers& handlers, const NoArguments& /*args*/) {
  handlers.window.leave_strip();
  return std::string("null");
}

Result<std::string> run_strip_place(const HostHandlers& handlers, const NoArguments& /*args*/) {
  return dump(handlers.window.strip_place());
}

Result<std::string> run_strip_move(const HostHandlers& handlers, const NoArguments& /*args*/) {
  handlers.window.strip_move();
  return std::string("null");
}

Result<std::string> read_strip_edge(const ArgumentReader& args) {
  return args.string("edge");
}

Result<std::string> run_strip_resize(const HostHandlers& handlers, const std::string& edge) {
  const auto resized = handlers.window.strip_resize(edge);
  if (!resized.ok()) return Failure{resized.error()};
  return std::string("null");
}

// ---- The command table ------------------------------------------------------------------------

struct CommandEntry {
  std::string_view name;
  Lane lane;
  Dispatch (*prepare)(const CommandEntry& entry, const HostHandlers& handlers, const json& args);
  std::optional<Deadline> deadline = std::nullopt;
};

// Binds a command's argument reader to its handler: the reader runs at once, inside the dispatch,
// and the job owns the decoded arguments and a copy of the handlers, so it may run later on any
// thread of its lane.
template <auto read, auto run>
Dispatch prepare(const CommandEntry& entry, const HostHandlers& handlers, const json& args) {
  auto decoded = read(ArgumentReader(entry.name, args));
  if (!decoded.ok()) return Failure{decoded.error()};
  // The commands on one player carry its id, so their lane keeps them in their order.
  std::string key;
  if constexpr (requires { decoded.value().id; }) key = decoded.value().id;
  return CommandJob{.lane = entry.lane,
                    .run = guarded([handlers, decoded = std::move(decoded).value()]() {
                      return run(handlers, decoded);
                    }),
                    .deadline = entry.deadline,
                    .key = std::move(key)};
}

// Every command the page may call. Adding one is an entry here and its reader and handler above.
constexpr std::array command_table = {
    CommandEntry{"media_sessions", Lane::sessions, &prepare<read_nothing, run_media_sessions>},
    CommandEntry{"media_control", Lane::control, &prepare<read_control, run_media_control>},
    // Where media_control runs, so a seek and a transport action reach the player in the order
    // they were sent.
    CommandEntry{"media_seek", Lane::control, &prepare<read_seek, run_media_seek>},
    CommandEntry{"media_artwork", Lane::artwork, &prepare<read_artwork, run_media_artwork>},
    CommandEntry{"lyric_catalog", Lane::catalog, &prepare<read_catalog_request, run_lyric_catalog>},
    CommandEntry{"local_lyrics", Lane::lyric_files, &prepare<read_session_id, run_local_lyrics>,
                 local_lyrics_deadline},
    CommandEntry{"set_always_on_top", Lane::main, &prepare<read_switch, run_set_always_on_top>},
    CommandEntry{"set_fullscreen", Lane::main, &prepare<read_switch, run_set_fullscreen>},
    CommandEntry{"is_fullscreen", Lane::main, &prepare<read_nothing, run_is_fullscreen>},
    CommandEntry{lyrics_bus::lyrics_state_command, Lane::main,
                 &prepare<read_lyrics_state, run_lyrics_state>},
    CommandEntry{"enter_strip", Lane::main, &prepare<read_strip_place, run_enter_strip>},
    CommandEntry{"leave_strip", Lane::main, &prepare<read_nothing, run_leave_strip>},
    CommandEntry{"strip_place", Lane::main, &prepare<read_nothing, run_strip_place>},
    CommandEntry{"strip_move", Lane::main, &prepare<read_nothing, run_strip_move>},
    CommandEntry{"strip_resize", Lane::main, &prepare<read_strip_edge, run_strip_resize>},
};

const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : command_table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

Dispatch prepare_call(const HostHandlers& handlers, std::string_view name, const json& args) {
  const auto* entry = find_command(name);
  if (entry == nullptr) return NotACommand{};
  return entry->prepare(*entry, handlers, args);
}

Failure unknown_command(std::string_view name) {
  // A NUL would end the text where WebKit reads it, and a line break would forge a second line, so
  // such a name is refused as a whole rather than shown.
  if (has_control_character(name)) return Failure{std::string(control_character_name_text)};
  std::string text = "Command ";
  text.append(name).append(" not found");
  return Failure{std::move(text)};
}

Dispatch prepare_command(const CommandHandlers& handlers, std::string_view name, const json& args) {
  const auto* entry = find_command(name);
  if (entry == nullptr || entry->lane == Lane::main) return NotACommand{};
  return entry->prepare(*entry, HostHandlers{.commands = handlers, .window = {}}, args);
}

Result<Call> parse_call(std::string_view message) {
  auto call = json::parse(message, nullptr, false);
  if (call.is_discarded() || !call.is_object()) {
    return Failure{"The command call is not a JSON object."};
  }
  const auto command = call.find("cmd");
  if (command == call.end() || !command->is_string()) {
    return Failure{"The command call names no command."};
  }
  // Moved, never copied: copying a JSON value recurses once per level of nesting, so a deeply
  // nested record from the page would overflow the stack.
  const auto args = call.find("args");
  return Call{command->get<std::string>(), args == call.end() ? json::object() : std::move(*args)};
}

Result<std::string> run_shell_command(const WindowHandlers& handlers, std::string_view name,
                                      const json& args) {
  const auto* entry = find_command(name);
  if (entry == nullptr || entry->lane != Lane::main) return unknown_command(name);
  auto prepared = entry->prepare(*entry, HostHandlers{.commands = {}, .window = handlers}, args);
  if (auto* failure = std::get_if<Failure>(&prepared)) return *failure;
  return std::get<CommandJob>(prepared).run();
}

std::string sessions_json(const std::vector<media::MediaSession>& sessions) {
  auto list = ordered_json::array();
  for (const auto& session : sessions) {
    list.push_back(ordered_json{
        {"id", session.id},
        {"title", session.title},
        {"artist", session.artist},
        {"album", session.album},
        {"playing", session.playing},
        {"position", session.position},
        {"duration", session.duration},
        {"rate", session.rate},
    });
  }
  return dump(list);
}

std::string catalog_answer_json(const catalog::CatalogAnswer& answer) {
  return dump(ordered_json{{"status", answer.status}, {"body", answer.body}});
}

}  // namespace mirl::bridge
