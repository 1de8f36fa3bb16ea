#include "host/app_config.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace mirl::config {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string> sources;
};

bool is_origin_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':' || c == '[' || c == ']';
}

// An override is taken only when it is a plain http(s) address, so a test variable can never
// smuggle extra sources or directives into the policy.
std::string address_override(const char* variable, std::string fallback) {
  const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): read at start-up
  if (value == nullptr || origin_of(value).empty()) {
    return fallback;
  }
  return value;
}

}  // namespace

ServiceAddresses default_service_addresses() {
  return {
      .lrclib = "https://lrclib.net",
      .amll_ttml_db = "https://raw.githubusercontent.com/amll-dev/amll-ttml-db/main/",
      .liriqo = "https://api.liriqo.com",
  };
}

ServiceAddresses service_addresses_from_environment() {
  auto services = default_service_addresses();
  return {
      .lrclib = address_override("MIRL_TEST_SERVICE_LRCLIB", std::move(services.lrclib)),
      .amll_ttml_db = address_override("MIRL_TEST_SERVICE_AMLL", std::move(services.amll_ttml_db)),
      .liriqo = address_override("MIRL_TEST_SERVICE_LIRIQO", std::move(services.liriqo)),
  };
}

std::string origin_of(std::string_view address) {
  constexpr std::array<std::string_view, 2> schemes = {"https://", "http://"};
  for (const auto scheme : schemes) {
    if (!address.starts_with(scheme)) {
      continue;
    }
    const auto rest = address.substr(scheme.size());
    const auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || !std::ranges::all_of(authority, is_origin_character)) {
      return {};
    }
    return std::string(scheme) + std::string(authority);
  }
  return {};
}

std::string content_security_policy(const ServiceAddresses& services) {
  const std::vector<Directive> directives = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"connect-src",
       {"ipc:", std::string(ipc_origin), origin_of(services.lrclib),
        origin_of(services.amll_ttml_db), origin_of(services.liriqo)}},
      {"img-src", {"'self'", "data:"}},
      {"object-src", {"'none'"}},
  };
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) {
      policy += "; ";
    }
    policy += directive.name;
    for (const auto& source : directive.sources) {
      policy += ' ';
      policy += source;
    }
  }
  return policy;
}

}  // namespace mirl::config
