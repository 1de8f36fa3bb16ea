#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>

#include "host/glib_handles.h"
#include "host/result.h"

namespace mirl::media::mpris {

// How long one attempt to reach the session bus may take. A bus that accepts the connection but
// never answers (a frozen daemon) then costs a command this long, not the whole time it stays
// frozen; the next command tries again, so the app follows the bus when it wakes.
inline constexpr std::chrono::milliseconds session_bus_deadline{2000};

// Where the media connections find the session bus when it is set: the app puts the real address
// here when it keeps the other libraries in the process off a bus that did not answer at start,
// so the players are still followed once that bus wakes. Unset, the usual session address.
inline constexpr const char* media_bus_variable = "MIRL_MEDIA_BUS_ADDRESS";

// The address the media connections use: `media_bus_variable` when set and not empty, else the
// session address GLib finds; nullptr with `error` set when there is none.
CharPtr media_bus_address(GError** error);

// The process's one session-bus connection, made on first use and shared by every thread.
// It never ends the process when the bus goes away; a closed connection is made anew on the
// next call, so the app follows a bus that restarts. No lock is held while connecting, so a
// caller waits for its own attempt alone, and never past `deadline` (a command passes what is
// left of its own time when that is less).
Result<GObjectPtr<GDBusConnection>> shared_session_bus(
    std::chrono::milliseconds deadline = session_bus_deadline);

// A new connection to the session bus, or its failure once `deadline` has passed.
Result<GObjectPtr<GDBusConnection>> connect_session_bus(std::chrono::milliseconds deadline);

// A GError as the media bridge's error text.
std::string gerror_text(const GError* error);

}  // namespace mirl::media::mpris
