#pragma once

#include <memory>

#include "host/media/media_backend.h"
#include "host/media/mpris/art_url.h"

namespace mirl::media::mpris {

// The media backend of Linux desktops: the MPRIS players on the session bus, read with GDBus
// over the process's shared session-bus connection. A snapshot asks every player at once; a
// command that acts on one player asks that player alone.
//
// Artwork at an https:// address comes only through `download_https` (download_https_url, from
// the mirl_media_mpris_https library); without one such artwork is no picture, and the program
// need not load libcurl.
std::unique_ptr<MediaBackend> make_backend(HttpsDownloader download_https = nullptr);

}  // namespace mirl::media::mpris
