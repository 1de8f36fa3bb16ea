#include "host/embed/embedded_documents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace mirl::embed {

std::span<const EmbeddedDocument> fixture_documents();

namespace {

std::string read_fixture(std::string_view path) {
  std::ifstream in(std::string(MIRL_EMBED_FIXTURE) + std::string(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(EmbeddedDocuments, EveryFileExpandsToItsOriginalBytes) {
  const std::vector<std::pair<std::string_view, std::string_view>> files = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/app-1a2b3c4d.js", "text/javascript; charset=utf-8"},
      {"/assets/style.css", "text/css; charset=utf-8"},
      {"/assets/empty.txt", "text/plain; charset=utf-8"},
  };
  ASSERT_EQ(fixture_documents().size(), files.size());
  for (const auto& [path, type] : files) {
    const auto* document = find_document(fixture_documents(), path);
    ASSERT_NE(document, nullptr) << path;
    EXPECT_EQ(document->mime_type, type) << path;
    const auto bytes = expand(*document);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(bytes.value(), read_fixture(path)) << path;
  }
}

TEST(EmbeddedDocuments, ScriptIsStoredCompressed) {
  const auto* script = find_document(fixture_documents(), "/assets/app-1a2b3c4d.js");
  ASSERT_NE(script, nullptr);
  EXPECT_LT(script->compressed.size() * 3, script->expanded_size);
}

TEST(EmbeddedDocuments, RootIsTheIndexAndOtherPathsAreNothing) {
  EXPECT_EQ(find_document(fixture_documents(), "/"),
            find_document(fixture_documents(), "/index.html"));
  for (const auto* path : {"", "/missing.js", "index.html", "/assets", "/assets/",
                           "/ASSETS/style.css", "/assets/../index.html", "/index.html/"}) {
    EXPECT_EQ(find_document(fixture_documents(), path), nullptr) << path;
  }
}

TEST(EmbeddedDocuments, DamagedDataIsAnErrorNotGarbage) {
  const auto* index = find_document(fixture_documents(), "/index.html");
  ASSERT_NE(index, nullptr);
  EmbeddedDocument truncated = *index;
  truncated.compressed = truncated.compressed.first(truncated.compressed.size() / 2);
  EXPECT_FALSE(expand(truncated).ok());
  EmbeddedDocument wrong_size = *index;
  wrong_size.expanded_size += 1;
  EXPECT_FALSE(expand(wrong_size).ok());
}

}  // namespace
}  // namespace mirl::embed
