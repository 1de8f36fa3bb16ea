#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/catalog/catalog_gate.h"
#include "host/catalog/catalog_records.h"
#include "host/catalog/catalog_settings.h"
#include "host/result.h"

namespace mirl::catalog {

// No answer body above this many bytes is ever held.
inline constexpr std::size_t max_catalog_body = 2'000'000;

// Sends one GET request to a catalog and reads its answer within the settings' time-outs, over
// HTTPS only, without following redirects. Holds no connection between calls, so one client
// serves any number of threads at once.
class CatalogClient {
 public:
  // Fails when libcurl cannot be initialised, speaks no HTTPS, or the CA file is unreadable.
  static Result<CatalogClient> create(CatalogSettings settings);

  [[nodiscard]] const CatalogSettings& settings() const { return settings_; }

  // Asks the catalog that request.source names; the arguments are taken as already checked.
  [[nodiscard]] Result<CatalogAnswer> fetch(const CatalogRequest& request) const;

 private:
  explicit CatalogClient(CatalogSettings settings) : settings_(std::move(settings)) {}

  CatalogSettings settings_;
};

// Hands out the client a call uses, building it on first use if need be.
using CatalogClientSource = std::function<const Result<CatalogClient>&()>;

// One catalog call from the argument checks to the answer, through the given gate and client.
Result<CatalogAnswer> answer_catalog_call(const CatalogRequest& request, CatalogGate& gate,
                                          const CatalogClientSource& client);

// Asks one of the two lyric catalogs for a recording; at most two calls are in flight at once.
Result<CatalogAnswer> lyric_catalog(const CatalogRequest& request);

}  // namespace mirl::catalog
