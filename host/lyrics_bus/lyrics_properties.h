#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/glib_handles.h"
#include "host/lyrics_bus/lyrics_state.h"

namespace mirl::lyrics_bus {

// The state as the bus can carry it: D-Bus texts must be UTF-8 without NUL, so anything else
// becomes U+FFFD.
LyricsState bus_ready(const LyricsState& state);

// One property by its bus name ("CurrentLine", …, "Position"); null for an unknown name.
VariantPtr lyrics_property(const LyricsState& state, std::string_view name);

// Every property, as GetAll answers: a{sv}.
VariantPtr lyrics_properties(const LyricsState& state);

// The properties whose change is signalled, in their bus names, that differ between the two
// states. Position is never among them: it changes every frame, and a status bar woken that often
// would cost more than it shows, so listeners read it when they need it.
std::vector<std::string> signalled_changes(const LyricsState& before, const LyricsState& after);

// The signalled properties of `names` with their values in `state`: a{sv}.
VariantPtr some_lyrics_properties(const LyricsState& state, const std::vector<std::string>& names);

// Takes over every known property of an a{sv} of the right type; others are left alone.
void apply_lyrics_properties(LyricsState& state, GVariant* properties);

}  // namespace mirl::lyrics_bus
