#pragma once

// The https:// reader of artwork addresses, kept out of art_url.cpp so that only programs that
// show pictures link libcurl: windowed mode hands it to the backend as its HttpsDownloader, the
// probe does not.

#include <optional>
#include <string_view>

#include "host/media/artwork.h"
#include "host/media/mpris/art_url.h"

namespace mirl::media::mpris {

// https:// only, redirects only to https://, status 200 required. Reads at most
// `artwork_size_limit` bytes; a larger body gives nothing. Fits HttpsDownloader.
std::optional<RawPicture> download_https_url(std::string_view https_url,
                                             const ArtworkFetchSettings& settings);

}  // namespace mirl::media::mpris
