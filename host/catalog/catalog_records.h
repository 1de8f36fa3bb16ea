#pragma once

#include <string>

namespace mirl::catalog {

// One `lyric_catalog` call's arguments, as the page sends them.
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

}  // namespace mirl::catalog
