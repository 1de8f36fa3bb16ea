#include "host/embed/embedded_documents.h"

#include <brotli/decode.h>

#include <algorithm>

namespace mirl::embed {

const EmbeddedDocument* find_document(std::span<const EmbeddedDocument> documents,
                                      std::string_view path) {
  const auto wanted = path == "/" ? std::string_view("/index.html") : path;
  const auto found = std::ranges::find(documents, wanted, &EmbeddedDocument::path);
  return found == documents.end() ? nullptr : &*found;
}

Result<std::string> expand(const EmbeddedDocument& document) {
  std::string bytes(document.expanded_size, '\0');
  std::size_t size = bytes.size();
  const auto status =
      BrotliDecoderDecompress(document.compressed.size(), document.compressed.data(), &size,
                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || size != document.expanded_size) {
    return Failure{"The embedded document " + std::string(document.path) + " is damaged."};
  }
  return bytes;
}

}  // namespace mirl::embed
