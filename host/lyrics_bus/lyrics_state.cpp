/*
 * Decodes the JSON argument of the lyrics_state command into a LyricsState. Each key passes
 * through one lookup that checks presence and type, and the position then gets a range check as
 * well. The first failure ends the decoding with its message, in the order texts, playing,
 * position, so a caller gets either a complete state or an error.
 */
#include "host/lyrics_bus/lyrics_state.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace mirl::lyrics_bus {
namespace {

using nlohmann::json;

// The same texts as every other command's arguments, so the page reports them alike.
Failure invalid_argument(std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(lyrics_state_command).append("`: ");
  text.append(reason);
  return Failure{std::move(text)};
}

// The value under `key`, or why there is none of the expected type.
Result<const json*> field(const json& args, std::string_view key,
                          bool (json::*is_type)() const noexcept, std::string_view expected) {
  // An argument that is no object, such as null or an array, takes the same path as an object
  // without the key and is reported as a missing key.
  const auto found = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || found == args.end()) {
    std::string reason = "command ";
    reason.append(lyrics_state_command).append(" missing required key ").append(key);
    return invalid_argument(key, reason);
  }
  // The type is tested without any conversion: 1 is no boolean and "12.5" is no number.
  if (!((*found).*is_type)()) {
    std::string reason = "expected ";
    reason.append(expected).append(", found ").append(found->type_name());
    return invalid_argument(key, reason);
  }
  // Points into `args`, so it is valid only while that value lives unchanged.
  return &*found;
}

Result<double> seconds(const json& args, std::string_view key) {
  const auto value = field(args, key, &json::is_number, "a number");
  if (!value.ok()) return Failure{value.error()};
  const auto number = value.value()->get<double>();
  // NaN and infinity fail the first test, -0.25 the second; 0 itself is accepted.
  if (std::isfinite(number) && number >= 0) return number;
  std::array<char, 32> text{};
  // The shortest form that reads back as the same double needs at most 24 characters, so 32 are
  // enough. No NUL is written, which is why the text is appended up to `written.ptr`.
  const auto written = std::to_chars(text.data(), text.data() + text.size(), number);
  std::string reason = "expected a finite number of seconds, 0 or more, found ";
  reason.append(text.data(), written.ptr);
  return invalid_argument(key, reason);
}

}  // namespace

Result<LyricsState> decode_lyrics_state(const json& args) {
  LyricsState state;
  // The order of this list decides which key is reported when several are wrong.
  for (const auto& [key, text] : {
           std::pair{"currentLine", &state.current_line},
           std::pair{"nextLine", &state.next_line},
           std::pair{"translation", &state.translation},
           std::pair{"title", &state.title},
           std::pair{"artist", &state.artist},
           std::pair{"source", &state.source},
       }) {
    const auto value = field(args, key, &json::is_string, "a string");
    if (!value.ok()) return Failure{value.error()};
    *text = value.value()->get<std::string>();
  }
  const auto playing = field(args, "playing", &json::is_boolean, "a boolean");
  if (!playing.ok()) return Failure{playing.error()};
  state.playing = playing.value()->get<bool>();
  const auto position = seconds(args, "position");
  if (!position.ok()) return Failure{position.error()};
  state.position = position.value();
  return state;
}

}  // namespace mirl::lyrics_bus
