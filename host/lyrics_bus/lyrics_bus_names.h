#pragma once

namespace mirl::lyrics_bus {

// Where the window exports the lyrics on the session bus. The bus name is the application's own,
// owned by the running window.
inline constexpr const char* window_bus_name = "com.mirl.desktop";
inline constexpr const char* lyrics_object_path = "/com/mirl/Lyrics1";
inline constexpr const char* lyrics_interface = "com.mirl.Lyrics1";
inline constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";

}  // namespace mirl::lyrics_bus
