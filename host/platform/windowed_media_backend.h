#pragma once

#include <memory>

#include "host/media/media_backend.h"

namespace mirl::platform {

// The media backend of windowed mode: make_media_backend()'s, which also downloads https://
// artwork. Its library links libcurl, so only the shell module takes it in, never the probe.
std::shared_ptr<media::MediaBackend> make_windowed_media_backend();

}  // namespace mirl::platform
