#pragma once

#include <memory>

#include "host/media/session_source.h"
#include "host/result.h"

namespace mirl::media::mpris {

// A fresh manager over the MPRIS players on the shared session bus; the error text when the
// bus cannot be reached.
Result<std::unique_ptr<SessionManager>> request_mpris_manager();

}  // namespace mirl::media::mpris
