/*
 * Converts a LyricsState to and from the a{sv} dictionaries that travel over D-Bus. One table ties
 * the bus name of each text to its struct member, and reading, comparing and applying texts all
 * walk that table, while Playing and Position are handled separately beside it. Outgoing
 * dictionaries are built name by name through lyrics_property, so a value has the same type and
 * the same cleaned text whether it is asked for alone or with others.
 */
#include "host/lyrics_bus/lyrics_properties.h"

#include <array>

namespace mirl::lyrics_bus {
namespace {

struct TextProperty {
  const char* name;
  std::string LyricsState::*member;
};

// A text added here is served, compared and applied with no other change in these functions. The
// order also fixes the order of the names that signalled_changes returns.
constexpr std::array<TextProperty, 6> text_properties{{
    {"CurrentLine", &LyricsState::current_line},
    {"NextLine", &LyricsState::next_line},
    {"Translation", &LyricsState::translation},
    {"Title", &LyricsState::title},
    {"Artist", &LyricsState::artist},
    {"Source", &LyricsState::source},
}};

constexpr const char* playing_property = "Playing";
constexpr const char* position_property = "Position";

// The explicit length makes a NUL inside the text count as an invalid byte, which is replaced
// instead of ending the text early: "a\0b" becomes a, U+FFFD, b.
std::string valid_text(const std::string& text) {
  const CharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid.get();
}

}  // namespace

LyricsState bus_ready(const LyricsState& state) {
  LyricsState ready = state;
  for (const auto& property : text_properties) {
    ready.*property.member = valid_text(state.*property.member);
  }
  return ready;
}

VariantPtr lyrics_property(const LyricsState& state, std::string_view name) {
  for (const auto& property : text_properties) {
    if (name == property.name) {
      return own_variant(g_variant_new_string(valid_text(state.*property.member).c_str()));
    }
  }
  if (name == playing_property) return own_variant(g_variant_new_boolean(state.playing));
  if (name == position_property) return own_variant(g_variant_new_double(state.position));
  return nullptr;
}

VariantPtr lyrics_properties(const LyricsState& state) {
  std::vector<std::string> names;
  // Two more than the texts, for Playing and Position.
  names.reserve(text_properties.size() + 2);
  for (const auto& property : text_properties) names.emplace_back(property.name);
  names.emplace_back(playing_property);
  names.emplace_back(position_property);
  return some_lyrics_properties(state, names);
}

std::vector<std::string> signalled_changes(const LyricsState& before, const LyricsState& after) {
  std::vector<std::string> names;
  for (const auto& property : text_properties) {
    // The members are compared as they stand, so texts that differ only in bytes the bus would
    // replace still count as a change, unless both states went through bus_ready first.
    if (before.*property.member != after.*property.member) names.emplace_back(property.name);
  }
  if (before.playing != after.playing) names.emplace_back(playing_property);
  return names;
}

VariantPtr some_lyrics_properties(const LyricsState& state, const std::vector<std::string>& names) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  for (const auto& name : names) {
    // An unknown name gives null and is left out, so the dictionary can hold fewer entries than
    // `names`.
    if (auto value = lyrics_property(state, name)) {
      g_variant_builder_add(&builder, "{sv}", name.c_str(), value.get());
    }
  }
  return own_variant(g_variant_builder_end(&builder));
}

void apply_lyrics_properties(LyricsState& state, GVariant* properties) {
  // Asking for the type keeps a mistyped value out without GLib's warnings about it.
  const auto lookup = [properties](const char* name, const GVariantType* type) {
    // The lookup returns a new reference, which VariantPtr releases, or null for an absent key. An
    // absent property therefore keeps its present value, and a dictionary with just the changes
    // can be merged into a full state.
    return VariantPtr(g_variant_lookup_value(properties, name, type));
  };
  for (const auto& property : text_properties) {
    if (const auto text = lookup(property.name, G_VARIANT_TYPE_STRING)) {
      state.*property.member = g_variant_get_string(text.get(), nullptr);
    }
  }
  if (const auto playing = lookup(playing_property, G_VARIANT_TYPE_BOOLEAN)) {
    state.playing = g_variant_get_boolean(playing.get()) != FALSE;
  }
  if (const auto position = lookup(position_property, G_VARIANT_TYPE_DOUBLE)) {
    state.position = g_variant_get_double(position.get());
  }
}

}  // namespace mirl::lyrics_bus
