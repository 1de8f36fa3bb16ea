#include "host/catalog/catalog_client.h"

namespace mirl::catalog {

Result<CatalogAnswer> lyric_catalog(const CatalogRequest& /*request*/) {
  return Failure{"Unknown lyric catalog"};
}

}  // namespace mirl::catalog
