#include "host/command_bridge.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "host/control_characters.h"

namespace mirl::bridge {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view media_sessions_command = "media_sessions";
constexpr std::string_view media_control_command = "media_control";
constexpr std::string_view media_seek_command = "media_seek";
constexpr std::string_view media_artwork_command = "media_artwork";
constexpr std::string_view lyric_catalog_command = "lyric_catalog";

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

Dispatch prepare_media_sessions(const CommandHandlers& handlers) {
  return CommandJob{Lane::sessions,
                    guarded([work = handlers.media_sessions]() -> Result<std::string> {
                      auto sessions = work();
                      if (!sessions.ok()) {
                        return Failure{sessions.error()};
                      }
                      return sessions_json(sessions.value());
                    })};
}

Dispatch prepare_media_control(const CommandHandlers& handlers, const json& args) {
  const ArgumentReader reader(media_control_command, args);
  auto id = reader.string("id");
  if (!id.ok()) {
    return Failure{id.error()};
  }
  auto action = reader.string("action");
  if (!action.ok()) {
    return Failure{action.error()};
  }
  return CommandJob{
      Lane::control,
      guarded(
          [work = handlers.media_control, id = id.value(), action = std::move(action).value(),
           deadline = media::Deadline::after(media::control_deadline)]() -> Result<std::string> {
            const auto accepted = work(id, action, deadline);
            if (!accepted.ok()) {
              return Failure{accepted.error()};
            }
            return dump(ordered_json(accepted.value()));
          }),
      std::move(id).value()};
}

// Runs where media_control does, so a seek and a transport action reach the player in the order
// they were sent.
Dispatch prepare_media_seek(const CommandHandlers& handlers, const json& args) {
  const ArgumentReader reader(media_seek_command, args);
  auto id = reader.string("id");
  if (!id.ok()) {
    return Failure{id.error()};
  }
  const auto position = reader.seconds("position");
  if (!position.ok()) {
    return Failure{position.error()};
  }
  return CommandJob{
      Lane::control,
      guarded(
          [work = handlers.media_seek, id = id.value(), position = position.value(),
           deadline = media::Deadline::after(media::control_deadline)]() -> Result<std::string> {
            const auto accepted = work(id, position, deadline);
            if (!accepted.ok()) {
              return Failure{accepted.error()};
            }
            return dump(ordered_json(accepted.value()));
          }),
      std::move(id).value()};
}

Dispatch prepare_media_artwork(const CommandHandlers& handlers, const json& args) {
  const ArgumentReader reader(media_artwork_command, args);
  std::vector<std::string> fields;
  for (const auto* key : {"id", "title", "artist", "album"}) {
    auto field = reader.string(key);
    if (!field.ok()) {
      return Failure{field.error()};
    }
    fields.push_back(std::move(field).value());
  }
  return CommandJob{
      Lane::artwork,
      guarded(
          [work = handlers.media_artwork, fields = fields,
           deadline = media::Deadline::after(media::artwork_deadline)]() -> Result<std::string> {
            const auto artwork = work(fields[0], fields[1], fields[2], fields[3], deadline);
            if (!artwork.ok()) {
              return Failure{artwork.error()};
            }
            const auto& url = artwork.value();
            return url ? dump(ordered_json(*url)) : std::string("null");
          }),
      std::move(fields[0])};
}

Dispatch prepare_lyric_catalog(const CommandHandlers& handlers, const json& args) {
  const ArgumentReader reader(lyric_catalog_command, args);
  catalog::CatalogRequest request;
  for (const auto& [key, field] :
       {std::pair{"source", &request.source}, std::pair{"title", &request.title},
        std::pair{"artist", &request.artist}, std::pair{"album", &request.album}}) {
    auto value = reader.string(key);
    if (!value.ok()) {
      return Failure{value.error()};
    }
    *field = std::move(value).value();
  }
  const auto duration = reader.number("duration");
  if (!duration.ok()) {
    return Failure{duration.error()};
  }
  request.duration = duration.value();
  return CommandJob{Lane::catalog, guarded([work = handlers.lyric_catalog,
                                            request = std::move(request)]() -> Result<std::string> {
                      const auto answer = work(request);
                      if (!answer.ok()) {
                        return Failure{answer.error()};
                      }
                      return catalog_answer_json(answer.value());
                    })};
}

}  // namespace

Dispatch prepare_command(const CommandHandlers& handlers, std::string_view name, const json& args) {
  if (name == media_sessions_command) {
    return prepare_media_sessions(handlers);
  }
  if (name == media_control_command) {
    return prepare_media_control(handlers, args);
  }
  if (name == media_seek_command) {
    return prepare_media_seek(handlers, args);
  }
  if (name == media_artwork_command) {
    return prepare_media_artwork(handlers, args);
  }
  if (name == lyric_catalog_command) {
    return prepare_lyric_catalog(handlers, args);
  }
  return NotACommand{};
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
  if (name == set_always_on_top_command || name == set_fullscreen_command) {
    const auto on = ArgumentReader(name, args).boolean("value");
    if (!on.ok()) {
      return Failure{on.error()};
    }
    const auto& operation =
        name == set_always_on_top_command ? handlers.set_always_on_top : handlers.set_fullscreen;
    operation(on.value());
    return std::string("null");
  }
  if (name == is_fullscreen_command) {
    return dump(ordered_json(handlers.is_fullscreen()));
  }
  // A NUL would end the text where WebKit reads it, and a line break would forge a second line, so
  // such a name is refused as a whole rather than shown.
  if (has_control_character(name)) {
    return Failure{std::string(control_character_name_text)};
  }
  std::string text = "Command ";
  text.append(name).append(" not found");
  return Failure{std::move(text)};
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
