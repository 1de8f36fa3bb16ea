#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/result.h"

namespace mirl::embed {

// One file of the page build as the executable carries it: Brotli-compressed, with the type
// it is served as.
struct EmbeddedDocument {
  std::string_view path;  // from the root, such as "/assets/index-a1b2c3d4.js"
  std::string_view mime_type;
  std::span<const unsigned char> compressed;
  std::size_t expanded_size = 0;
};

// The page build embedded at build time.
std::span<const EmbeddedDocument> page_documents();

// The document served for a request path; "/" is the index. Nothing for any other path.
const EmbeddedDocument* find_document(std::span<const EmbeddedDocument> documents,
                                      std::string_view path);

// The document's bytes as they were before compression.
Result<std::string> expand(const EmbeddedDocument& document);

}  // namespace mirl::embed
