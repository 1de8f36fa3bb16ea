/*
 * Builds the page's own document addresses and the content security policy that limits what the
 * page may load. The service addresses start from compiled defaults, and a test variable may
 * replace each one. content_security_policy passes them through origin_of, which cuts them down to
 * scheme and authority before they enter connect-src. Nothing here keeps state between calls.
 */
#include "host/app_config.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "host/test_overrides.h"

namespace mirl::config {
namespace {

struct Directive {
  std::string_view name;
  // Owned strings, because the service origins are temporaries made while the policy is being
  // built.
  std::vector<std::string> sources;
};

// A blank would end a source and a semicolon a directive, so origin_of lets neither through. An @
// is refused too, so an address with user information has no origin.
bool is_origin_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':' || c == '[' || c == ']';
}

// An override is taken only when it is a plain http(s) address, so a test variable can never
// smuggle extra sources or directives into the policy.
std::string address_override(test_overrides::Variable variable, std::string fallback) {
  return test_overrides::address_from(variable).value_or(std::move(fallback));
}

}  // namespace

std::string document_root() {
  std::string root(document_scheme);
  root.append("://").append(document_host).append("/");
  return root;
}

std::string start_document() {
  return document_root() + "index.html";
}

bool is_app_document(std::string_view uri) {
  // The root ends in a slash, so a host that merely begins with "app", such as "apple", does not
  // match.
  return uri.starts_with(document_root());
}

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
      .lrclib =
          address_override(test_overrides::lrclib_address_variable, std::move(services.lrclib)),
      .amll_ttml_db =
          address_override(test_overrides::amll_address_variable, std::move(services.amll_ttml_db)),
      .liriqo =
          address_override(test_overrides::liriqo_address_variable, std::move(services.liriqo)),
  };
}

std::string origin_of(std::string_view address) {
  constexpr std::array<std::string_view, 2> schemes = {"https://", "http://"};
  for (const auto scheme : schemes) {
    if (!address.starts_with(scheme)) {
      continue;
    }
    const auto rest = address.substr(scheme.size());
    // With no delimiter present the search gives npos and the whole rest is kept; "h:81/x?q" gives
    // "h:81".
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
    // The separator goes in front of the second and later directives, so the policy does not end
    // in one.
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
