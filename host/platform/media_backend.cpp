#include "host/platform/media_backend.h"

#include "host/media/mpris/mpris_backend.h"

namespace mirl::platform {

std::shared_ptr<media::MediaBackend> make_media_backend() {
  return media::mpris::make_backend(/*download_https=*/nullptr);
}

}  // namespace mirl::platform
