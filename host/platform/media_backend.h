#pragma once

#include <memory>

#include "host/media/media_backend.h"

namespace mirl::platform {

// The media backend of the platform this build is for. The one place that names a backend: a
// new platform adds its folder beside host/media/mpris/ and its line here.
std::shared_ptr<media::MediaBackend> make_media_backend();

}  // namespace mirl::platform
