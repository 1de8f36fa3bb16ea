#pragma once

#include <memory>

#include "host/media/session_source.h"
#include "host/result.h"

namespace mirl::media::mpris {

// When the players' properties are read.
enum class PlayerReading {
  // The first time a session is asked for them: a command that acts on one player waits for
  // that player alone.
  on_demand,
  // Every player's at once while the list is made: players that hang then cost one time-out
  // together instead of one each.
  all_at_once,
};

// A fresh manager over the MPRIS players on the shared session bus; the error text when the
// bus cannot be reached.
Result<std::unique_ptr<SessionManager>> request_session_manager(PlayerReading reading);

}  // namespace mirl::media::mpris
