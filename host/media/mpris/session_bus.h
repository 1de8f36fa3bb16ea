#pragma once

#include <gio/gio.h>

#include <string>

#include "host/glib_handles.h"
#include "host/result.h"

namespace mirl::media::mpris {

// The process's one session-bus connection, made on first use and shared by every thread.
// It never ends the process when the bus goes away; a closed connection is made anew on the
// next call, so the app follows a bus that restarts.
Result<GObjectPtr<GDBusConnection>> shared_session_bus();

// A GError as the media bridge's error text.
std::string gerror_text(const GError* error);

}  // namespace mirl::media::mpris
