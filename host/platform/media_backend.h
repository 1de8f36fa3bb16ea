#pragma once

#include <memory>

#include "host/media/media_backend.h"

namespace mirl::platform {

// The media backend of the platform this build is for, as the probe needs it: it reads players
// and local artwork but downloads nothing, so the probe loads no download library. Windowed mode
// uses make_windowed_media_backend() (windowed_media_backend.h). These two are the only places
// that name a backend: a new platform adds its folder beside host/media/mpris/ and its line in
// each.
std::shared_ptr<media::MediaBackend> make_media_backend();

}  // namespace mirl::platform
