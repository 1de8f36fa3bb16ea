#pragma once

#include <string>

#include "host/result.h"

namespace mirl::catalog {

struct CatalogRequest {
  std::string source;
  std::string title;
  std::string artist;
  std::string album;
  double duration = 0;
};

// What a catalog answered: its HTTP status and, for a 200, its text.
struct CatalogAnswer {
  int status = 0;
  std::string body;
};

// Asks one of the two lyric catalogs for a recording; at most two calls are in flight at once.
Result<CatalogAnswer> lyric_catalog(const CatalogRequest& request);

}  // namespace mirl::catalog
