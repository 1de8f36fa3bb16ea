#include "host/media/mpris/demo/demo_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

namespace mirl::demo {

const char* const demo_usage =
    "usage: mirl-demo-player [--name NAME] [--title T] [--artist A]... [--album A]\n"
    "  [--length SECONDS] [--position SECONDS] [--status Playing|Paused|Stopped] [--rate R]\n"
    "  [--art-url URL] [--url URL] [--track-id PATH|\"\"] [--can-play|--can-pause|--can-go-next|\n"
    "  --can-go-previous|--can-control|--can-seek true|false] [--delay-ms N]\n";

namespace {

Result<double> parse_double(std::string_view option, const std::string& text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) {
    return Failure{std::string(option) + " needs a number, not \"" + text + "\""};
  }
  return value;
}

Result<std::int64_t> parse_seconds_as_us(std::string_view option, const std::string& text) {
  auto seconds = parse_double(option, text);
  if (!seconds.ok()) return Failure{seconds.error()};
  constexpr double max_seconds = 9.0e12;  // keeps the microseconds inside 64 bits
  if (std::fabs(seconds.value()) > max_seconds)
    return Failure{std::string(option) + " is too large"};
  return static_cast<std::int64_t>(std::llround(seconds.value() * 1e6));
}

Result<bool> parse_switch(std::string_view option, const std::string& text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return Failure{std::string(option) + " takes true or false, not \"" + text + "\""};
}

using Setter = std::function<Result<bool>(DemoOptions&, const std::string&)>;

// Each setter answers true on success; the bool carries no meaning beyond that.
template <typename Parse, typename Store>
Setter parsed(std::string_view option, Parse parse, Store store) {
  return [option, parse, store](DemoOptions& options, const std::string& text) -> Result<bool> {
    auto value = parse(option, text);
    if (!value.ok()) return Failure{value.error()};
    store(options, value.value());
    return true;
  };
}

Setter capability(std::string_view option, bool Capabilities::*field) {
  return parsed(option, parse_switch,
                [field](DemoOptions& options, bool value) { options.capabilities.*field = value; });
}

const std::map<std::string, Setter, std::less<>>& setters() {
  static const std::map<std::string, Setter, std::less<>> table = {
      {"--name",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         if (v.empty()) return Failure{"--name needs a name"};
         o.name = v;
         return true;
       }},
      {"--title",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.title = v;
         return true;
       }},
      {"--artist",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.artists.push_back(v);
         return true;
       }},
      {"--album",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.album = v;
         return true;
       }},
      {"--length", parsed("--length", parse_seconds_as_us,
                          [](DemoOptions& o, std::int64_t us) { o.length_us = us; })},
      {"--position", parsed("--position", parse_seconds_as_us,
                            [](DemoOptions& o, std::int64_t us) { o.position_us = us; })},
      {"--status",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         if (v != "Playing" && v != "Paused" && v != "Stopped") {
           return Failure{"--status takes Playing, Paused or Stopped, not \"" + v + "\""};
         }
         o.status = v;
         return true;
       }},
      {"--rate", parsed("--rate", parse_double, [](DemoOptions& o, double r) { o.rate = r; })},
      {"--art-url",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.art_url = v;
         return true;
       }},
      {"--url",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.url = v;
         return true;
       }},
      {"--track-id",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         o.track_id = v;
         return true;
       }},
      {"--can-play", capability("--can-play", &Capabilities::can_play)},
      {"--can-pause", capability("--can-pause", &Capabilities::can_pause)},
      {"--can-go-next", capability("--can-go-next", &Capabilities::can_go_next)},
      {"--can-go-previous", capability("--can-go-previous", &Capabilities::can_go_previous)},
      {"--can-control", capability("--can-control", &Capabilities::can_control)},
      {"--can-seek", capability("--can-seek", &Capabilities::can_seek)},
      {"--delay-ms",
       [](DemoOptions& o, const std::string& v) -> Result<bool> {
         unsigned value = 0;
         const auto* end = v.data() + v.size();
         const auto [stop, error] = std::from_chars(v.data(), end, value);
         if (error != std::errc{} || stop != end) {
           return Failure{"--delay-ms needs a whole number of milliseconds, not \"" + v + "\""};
         }
         o.delay_ms = value;
         return true;
       }},
  };
  return table;
}

}  // namespace

Result<DemoOptions> parse_demo_options(const std::vector<std::string>& args) {
  DemoOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::string value;
    if (const auto equals = option.find('='); equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Failure{option + " needs a value"};
    }
    const auto setter = setters().find(option);
    if (setter == setters().end()) return Failure{"unknown option " + option};
    auto stored = setter->second(options, value);
    if (!stored.ok()) return Failure{stored.error()};
  }
  return options;
}

}  // namespace mirl::demo
