#pragma once

#include <memory>

#include "host/media/media_backend.h"

namespace mirl::media::mpris {

// The media backend of Linux desktops: the MPRIS players on the session bus, read with GDBus
// over the process's shared session-bus connection. A snapshot asks every player at once; a
// command that acts on one player asks that player alone.
std::unique_ptr<MediaBackend> make_backend();

}  // namespace mirl::media::mpris
