#include "host/platform/windowed_media_backend.h"

#include "host/media/mpris/art_url_https.h"
#include "host/media/mpris/mpris_backend.h"

namespace mirl::platform {

std::shared_ptr<media::MediaBackend> make_windowed_media_backend() {
  return media::mpris::make_backend(media::mpris::download_https_url);
}

}  // namespace mirl::platform
