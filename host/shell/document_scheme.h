#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace mirl::shell {

// Serves the embedded page build under mirl://app/, every answer carrying the page's content
// security policy. The policy text must outlive the web context.
void register_document_scheme(WebKitWebContext* context, const std::string& policy);

}  // namespace mirl::shell
