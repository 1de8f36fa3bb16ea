#include "host/media/mpris/mpris_properties.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "host/glib_handles.h"

namespace mirl::media::mpris {
namespace {

constexpr auto int64_max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64_min = std::numeric_limits<std::int64_t>::min();

VariantPtr lookup(GVariant* dictionary, const char* key) {
  if (dictionary == nullptr) return nullptr;
  return VariantPtr(g_variant_lookup_value(dictionary, key, nullptr));
}

VariantPtr metadata_entry(GVariant* player_properties, const char* key) {
  const auto metadata = lookup(player_properties, "Metadata");
  if (!metadata || !g_variant_is_of_type(metadata.get(), G_VARIANT_TYPE_VARDICT)) return nullptr;
  return lookup(metadata.get(), key);
}

// A string, or a byte string from a player that does not promise UTF-8.
std::optional<std::string> text_of(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
    gsize length = 0;
    const gchar* text = g_variant_get_string(value, &length);
    return valid_utf8({text, length});
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING)) {
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &length, 1));
    std::string_view view(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : length);
    if (!view.empty() && view.back() == '\0') view.remove_suffix(1);
    return valid_utf8(view);
  }
  return std::nullopt;
}

std::string metadata_text(GVariant* player_properties, const char* key) {
  const auto value = metadata_entry(player_properties, key);
  return text_of(value.get()).value_or("");
}

// xesam:artist is a list; a lone string, seen from some players, counts as a list of one.
std::string artists_of(GVariant* player_properties) {
  const auto value = metadata_entry(player_properties, "xesam:artist");
  if (!value) return "";
  if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
    return text_of(value.get()).value_or("");
  }
  std::string joined;
  const gsize count = g_variant_n_children(value.get());
  for (gsize index = 0; index < count; ++index) {
    const VariantPtr artist(g_variant_get_child_value(value.get(), index));
    if (index > 0) joined += ", ";
    joined += text_of(artist.get()).value_or("");
  }
  return joined;
}

std::int64_t saturate(double value) {
  if (value >= 9.2e18) return int64_max;
  if (value <= -9.2e18) return int64_min;
  return static_cast<std::int64_t>(value);
}

// Microseconds as MPRIS gives them, in whichever integer (or floating) type the player chose.
std::optional<std::int64_t> microseconds_of(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  const GVariantClass kind = g_variant_classify(value);
  switch (kind) {
    case G_VARIANT_CLASS_INT64:
      return g_variant_get_int64(value);
    case G_VARIANT_CLASS_UINT64: {
      const auto unsigned_value = g_variant_get_uint64(value);
      return unsigned_value > static_cast<guint64>(int64_max)
                 ? int64_max
                 : static_cast<std::int64_t>(unsigned_value);
    }
    case G_VARIANT_CLASS_INT32:
      return g_variant_get_int32(value);
    case G_VARIANT_CLASS_UINT32:
      return g_variant_get_uint32(value);
    case G_VARIANT_CLASS_DOUBLE: {
      const double floating = g_variant_get_double(value);
      if (!std::isfinite(floating)) return std::nullopt;
      return saturate(floating);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::tuple<unsigned long, unsigned long>> unique_name_numbers(std::string_view name) {
  if (name.size() < 4 || name.front() != ':') return std::nullopt;
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  unsigned long major = 0;
  unsigned long minor = 0;
  const char* begin = name.data() + 1;
  const char* middle = name.data() + dot;
  const char* end = name.data() + name.size();
  const auto first = std::from_chars(begin, middle, major);
  const auto second = std::from_chars(middle + 1, end, minor);
  if (first.ec != std::errc{} || first.ptr != middle || second.ec != std::errc{} ||
      second.ptr != end) {
    return std::nullopt;
  }
  return std::tuple{major, minor};
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  const CharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid.get();
}

MediaProperties media_properties_of(GVariant* player_properties) {
  return {metadata_text(player_properties, "xesam:title"), artists_of(player_properties),
          metadata_text(player_properties, "xesam:album")};
}

TimelineProperties timeline_properties_of(GVariant* player_properties, Ticks read_time) {
  TimelineProperties timeline;
  const auto length = metadata_entry(player_properties, "mpris:length");
  if (const auto microseconds = microseconds_of(length.get())) {
    timeline.end_time = ticks_from_microseconds(*microseconds);
  }
  const auto position = lookup(player_properties, "Position");
  if (const auto microseconds = microseconds_of(position.get())) {
    timeline.position = ticks_from_microseconds(*microseconds);
    // The player's position is as of this reading; without one there is nothing to carry on.
    timeline.last_updated_time = read_time;
  }
  return timeline;
}

PlaybackStatus playback_status_of(GVariant* player_properties) {
  const auto status = lookup(player_properties, "PlaybackStatus");
  if (!status || !g_variant_is_of_type(status.get(), G_VARIANT_TYPE_STRING)) {
    return PlaybackStatus::closed;
  }
  const std::string_view text = g_variant_get_string(status.get(), nullptr);
  if (text == "Playing") return PlaybackStatus::playing;
  if (text == "Paused") return PlaybackStatus::paused;
  if (text == "Stopped") return PlaybackStatus::stopped;
  return PlaybackStatus::closed;
}

std::optional<double> playback_rate_of(GVariant* player_properties) {
  const auto rate = lookup(player_properties, "Rate");
  if (!rate || !g_variant_is_of_type(rate.get(), G_VARIANT_TYPE_DOUBLE)) return std::nullopt;
  return g_variant_get_double(rate.get());
}

bool capability_of(GVariant* player_properties, const char* name) {
  const auto value = lookup(player_properties, name);
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return true;
  return g_variant_get_boolean(value.get()) != FALSE;
}

std::optional<std::string> track_id_of(GVariant* player_properties) {
  constexpr std::string_view no_track = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
  const auto value = metadata_entry(player_properties, "mpris:trackid");
  // The type is an object path, but some players send the path as a plain string.
  if (!value || !(g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH) ||
                  g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING))) {
    return std::nullopt;
  }
  const gchar* path = g_variant_get_string(value.get(), nullptr);
  if (!g_variant_is_object_path(path) || path == no_track) return std::nullopt;
  return path;
}

std::optional<std::int64_t> position_microseconds_of(GVariant* player_properties) {
  const auto position = lookup(player_properties, "Position");
  return microseconds_of(position.get());
}

std::string art_url_of(GVariant* player_properties) {
  return metadata_text(player_properties, "mpris:artUrl");
}

std::optional<std::string> track_url_of(GVariant* player_properties) {
  auto url = metadata_text(player_properties, "xesam:url");
  if (url.empty()) return std::nullopt;
  return url;
}

bool unique_name_before(std::string_view left, std::string_view right) {
  const auto left_numbers = unique_name_numbers(left);
  const auto right_numbers = unique_name_numbers(right);
  // Names that are not of the ":A.B" form go last, in text order.
  if (left_numbers && right_numbers && *left_numbers != *right_numbers) {
    return *left_numbers < *right_numbers;
  }
  if (left_numbers.has_value() != right_numbers.has_value()) return left_numbers.has_value();
  return left < right;
}

}  // namespace mirl::media::mpris
