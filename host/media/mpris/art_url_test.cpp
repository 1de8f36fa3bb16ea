#include "host/media/mpris/art_url.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/glib_handles.h"
#include "host/media/mpris/art_url_https.h"
#include "host/testing/https_fake.h"

namespace mirl::media::mpris {
namespace {

using namespace std::string_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string jpeg_signature = "\xFF\xD8\xFF\xE0"s;
const std::string png_signature = "\x89PNG\r\n\x1A\n"s;

// A picture of exactly `size` bytes that starts with `signature`.
std::string picture_bytes(const std::string& signature, std::size_t size) {
  std::string bytes(size, '\x5A');
  bytes.replace(0, std::min(signature.size(), size), signature.substr(0, size));
  return bytes;
}

std::string base64(std::string_view bytes) {
  const GOwned<gchar> text(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
  return text.get();
}

// The bytes inside "data:{type};base64,{…}", decoded independently of the code under test;
// nothing when the prefix is not the expected one.
std::optional<std::string> payload_of(const std::string& url, std::string_view type) {
  const std::string prefix = "data:" + std::string(type) + ";base64,";
  if (url.rfind(prefix, 0) != 0) return std::nullopt;
  gsize size = 0;
  const GOwned<guchar> bytes(g_base64_decode(url.c_str() + prefix.size(), &size));
  return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

// One address and the picture it must give: nothing when `type` is empty.
struct AnswerCase {
  const char* name;
  std::string url;
  std::optional<std::string> type;
  std::string bytes;  // the bytes the answer must carry
};

void expect_answers(const std::vector<AnswerCase>& cases,
                    const ArtworkFetchSettings& settings = {}) {
  for (const auto& c : cases) {
    const auto answer = artwork_data_url(c.url, settings);
    if (!c.type) {
      EXPECT_EQ(answer, std::nullopt) << c.name;
      continue;
    }
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(payload_of(*answer, *c.type), c.bytes) << c.name;
  }
}

// --- Encoding ---

TEST(MakeDataUrl, StandardPaddedBase64OnOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF"s, "+/+/"},
      {"\0\0\0"s, "AAAA"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(make_data_url("image/png", bytes), "data:image/png;base64," + text);
  }
  const std::string long_url = make_data_url("image/jpeg", std::string(1000, '\x7F'));
  EXPECT_EQ(long_url.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(long_url.size(), "data:image/jpeg;base64,"s.size() + 1336);
}

// --- file:// ---

class FileUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const GOwned<gchar> dir(g_dir_make_tmp("mirl-artwork-XXXXXX", nullptr));
    ASSERT_TRUE(dir);
    dir_ = dir.get();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string url_of(const std::filesystem::path& path) {
    const GOwned<gchar> url(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return url.get();
  }

  std::filesystem::path dir_;
};

TEST_F(FileUrlTest, ReturnsRegularPictureFilesOnly) {
  const std::string largest = picture_bytes(jpeg_signature, artwork_size_limit);
  const std::string too_large = picture_bytes(jpeg_signature, artwork_size_limit + 1);
  const std::string png = picture_bytes(png_signature, 300);
  const auto largest_path = write("largest.jpg", largest);
  std::filesystem::create_symlink(largest_path, dir_ / "link.jpg");
  std::filesystem::create_directory(dir_ / "folder.jpg");
  ASSERT_EQ(mkfifo((dir_ / "pipe.jpg").c_str(), 0600), 0);
  const std::string png_path = write("cover art #1.png", png).string();

  const std::vector<AnswerCase> cases = {
      {"2,000,000-byte jpeg", url_of(largest_path), "image/jpeg", largest},
      {"escaped name", url_of(png_path), "image/png", png},
      {"symlink to a picture", url_of(dir_ / "link.jpg"), "image/jpeg", largest},
      {"2,000,001 bytes", url_of(write("big.jpg", too_large)), std::nullopt, ""},
      {"empty file", url_of(write("empty.jpg", "")), std::nullopt, ""},
      {"not a picture", url_of(write("notes.jpg", "just some text")), std::nullopt, ""},
      {"fifo without writer", url_of(dir_ / "pipe.jpg"), std::nullopt, ""},
      {"directory", url_of(dir_ / "folder.jpg"), std::nullopt, ""},
      {"character device", "file:///dev/zero", std::nullopt, ""},
      {"missing file", url_of(dir_ / "missing.jpg"), std::nullopt, ""},
      {"file on another host", "file://elsewhere" + largest_path.string(), std::nullopt, ""},
      {"unescaped path", "file://" + png_path, std::nullopt, ""},
      {"NUL inside the address", url_of(largest_path) + "\0.txt"s, std::nullopt, ""},
  };
  expect_answers(cases);
}

TEST_F(FileUrlTest, ReadsNoMoreThanOneByteOverTheLimit) {
  const auto path = write("huge.jpg", picture_bytes(jpeg_signature, 3'000'000));
  const auto raw = read_file_url(url_of(path));
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->bytes.size(), artwork_size_limit + 1);
  EXPECT_EQ(raw->declared_type, std::nullopt);
}

// --- data: ---

TEST(DataUrl, DecodesBase64AndPercentPayloadsOfAcceptedTypes) {
  const std::string png = png_signature + "\0\x01\xFE\xFF IHDR"s;
  const std::string gif = "GIF89a\x01\0\x01\0,;"s;
  const std::vector<AnswerCase> cases = {
      {"png base64", "data:image/png;base64," + base64(png), "image/png", png},
      {"parameters before base64", "data:image/png;name=x.png;BASE64," + base64(png), "image/png",
       png},
      {"percent payload", "data:image/gif,GIF89a%01%00%01%00,;", "image/gif", gif},
      {"percent-encoded base64", "data:image/png;base64,Zm9v%59mFy", "image/png", "foobar"},
      {"base64 without padding", "data:image/png;base64,Zm9vYg", "image/png", "foob"},
      {"base64 with white space", "data:image/png;base64,Zm9v%20Ym Fy", "image/png", "foobar"},
      {"blank type uses magic", "data:;base64," + base64(png), "image/png", png},
      {"blank type is jpeg", "data:,abc", "image/jpeg", "abc"},
      {"bitmap type", "data:image/bmp;base64," + base64(png), std::nullopt, ""},
      {"type in capitals", "data:IMAGE/JPEG;base64," + base64(jpeg_signature), std::nullopt, ""},
      {"text type", "data:text/plain,hello", std::nullopt, ""},
      {"empty payload", "data:image/png;base64,", std::nullopt, ""},
      {"stray base64 character", "data:image/png;base64,Zm9v*mFy", std::nullopt, ""},
      {"base64 of impossible length", "data:image/png;base64,Zm9vY", std::nullopt, ""},
      {"padding in the middle", "data:image/png;base64,Zg==Zg==", std::nullopt, ""},
      {"broken percent escape", "data:image/gif,GIF89a%zz", std::nullopt, ""},
      {"no comma", "data:image/png;base64", std::nullopt, ""},
  };
  expect_answers(cases);
}

TEST(DataUrl, SizeLimitHoldsForDecodedBytes) {
  const std::string largest = picture_bytes(png_signature, artwork_size_limit);
  const auto answer = artwork_data_url("data:image/png;base64," + base64(largest));
  ASSERT_TRUE(answer);
  EXPECT_EQ(payload_of(*answer, "image/png"), largest);

  const std::string too_large = picture_bytes(png_signature, artwork_size_limit + 1);
  EXPECT_EQ(artwork_data_url("data:image/png;base64," + base64(too_large)), std::nullopt);
  EXPECT_EQ(artwork_data_url("data:image/png," + too_large), std::nullopt);
  std::string endless = "data:image/png;base64,";
  endless.resize(9'000'000, 'A');
  EXPECT_EQ(decode_data_url(endless), std::nullopt) << "refused before decoding";
}

// --- addresses of other kinds ---

TEST(ArtworkDataUrl, OtherSchemesGiveNothing) {
  const std::string png_base64 = base64(png_signature + "data");
  const std::vector<std::string> urls = {
      "",
      "http://127.0.0.1:9/cover.png",
      "ftp://127.0.0.1/cover.png",
      "/tmp/cover.png",
      "cover.png",
      "javascript:alert(1)",
      "blob:https://example.org/1",
      "datum:image/png;base64," + png_base64,
      " data:image/png;base64," + png_base64,
  };
  for (const auto& url : urls) {
    EXPECT_EQ(artwork_data_url(url), std::nullopt) << url;
  }
  EXPECT_TRUE(artwork_data_url("DATA:image/png;base64," + png_base64))
      << "scheme names ignore case";
}

// --- https:// against a local fake server ---

// The local HTTPS fake, restarted for every test so scripted routes never leak between them.
class HttpsArtworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.ca_file = fake_.ca_file();
    settings_.download_https = download_https_url;
  }

  [[nodiscard]] std::string https(const std::string& path) const { return fake_.address(path); }
  [[nodiscard]] std::string http(const std::string& path) const {
    return fake_.plain_address(path);
  }

  // Scripts the fake's answer for `path`.
  void route(const std::string& path, int status, const Headers& headers,
             const std::string& body) const {
    fake_.set_route(path, status, headers, body);
  }

  test_support::HttpsFake fake_;
  ArtworkFetchSettings settings_;
};

TEST_F(HttpsArtworkTest, ReturnsAcceptedPicturesAnsweredWith200) {
  const std::string jpeg = picture_bytes(jpeg_signature, 5000);
  const std::string largest = picture_bytes(jpeg_signature, artwork_size_limit);
  const std::string too_large = picture_bytes(jpeg_signature, artwork_size_limit + 1);
  const std::string png = picture_bytes(png_signature, 64);
  const Headers as_jpeg = {{"Content-Type", "image/jpeg"}};
  const Headers untyped;
  route("/route/cover.jpg", 200, as_jpeg, jpeg);
  route("/route/largest.jpg", 200, as_jpeg, largest);
  route("/route/typed.png", 200, {{"Content-Type", "image/png; charset=binary"}}, png);
  route("/route/untyped.png", 200, untyped, png);
  route("/route/named.webp", 200, {{"Content-Type", "image/webp"}}, png);
  route("/route/moved", 302, {{"Location", https("/route/cover.jpg")}}, "");
  route("/route/missing.jpg", 404, as_jpeg, jpeg);
  route("/route/page.html", 200, {{"Content-Type", "text/html"}}, "<html>" + jpeg);
  route("/route/untyped.txt", 200, untyped, "plain text");
  route("/route/capitals.jpg", 200, {{"Content-Type", "IMAGE/JPEG"}}, jpeg);
  route("/route/large.jpg", 200, as_jpeg, too_large);
  route("/route/empty.jpg", 200, as_jpeg, "");
  route("/route/downgrade", 302, {{"Location", http("/route/cover.jpg")}}, "");

  const std::vector<AnswerCase> cases = {
      {"jpeg", https("/route/cover.jpg"), "image/jpeg", jpeg},
      {"2,000,000 bytes", https("/route/largest.jpg"), "image/jpeg", largest},
      {"type with parameters", https("/route/typed.png"), "image/png", png},
      {"no type: magic decides", https("/route/untyped.png"), "image/png", png},
      {"named type wins", https("/route/named.webp"), "image/webp", png},
      {"redirect to https", https("/route/moved"), "image/jpeg", jpeg},
      {"404", https("/route/missing.jpg"), std::nullopt, ""},
      {"html page", https("/route/page.html"), std::nullopt, ""},
      {"no type, not a picture", https("/route/untyped.txt"), std::nullopt, ""},
      {"type in capitals", https("/route/capitals.jpg"), std::nullopt, ""},
      {"2,000,001 bytes", https("/route/large.jpg"), std::nullopt, ""},
      {"empty", https("/route/empty.jpg"), std::nullopt, ""},
      {"redirect to http", https("/route/downgrade"), std::nullopt, ""},
      {"plain http", http("/route/cover.jpg"), std::nullopt, ""},
  };
  expect_answers(cases, settings_);
}

TEST_F(HttpsArtworkTest, StopsAtTheLimitWithOrWithoutAnnouncedLength) {
  struct BoundCase {
    const char* path;
    std::optional<std::size_t> size;
  };
  const std::vector<BoundCase> cases = {
      {"/size/2000000/", artwork_size_limit},
      {"/size/2000001/", std::nullopt},
      {"/chunked/2000000/", artwork_size_limit},
      {"/chunked/2000001/", std::nullopt},
      {"/break/", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto raw = download_https_url(https(c.path), settings_);
    if (!c.size) {
      EXPECT_EQ(raw, std::nullopt) << c.path;
      continue;
    }
    ASSERT_TRUE(raw) << c.path;
    EXPECT_EQ(raw->bytes.size(), *c.size) << c.path;
  }
}

TEST_F(HttpsArtworkTest, RefusesAServerTheSystemDoesNotTrust) {
  route("/route/cover.jpg", 200, {{"Content-Type", "image/jpeg"}},
        picture_bytes(jpeg_signature, 100));
  ASSERT_TRUE(artwork_data_url(https("/route/cover.jpg"), settings_));
  ArtworkFetchSettings system_authorities;
  system_authorities.download_https = download_https_url;
  EXPECT_EQ(artwork_data_url(https("/route/cover.jpg"), system_authorities), std::nullopt);
}

// As in the probe, which links no downloader: an https:// address gives no picture even from a
// server that answers and is trusted, while file:// and data: addresses read as before.
class WithoutDownloaderTest : public FileUrlTest {
 protected:
  test_support::HttpsFake fake_;
};

TEST_F(WithoutDownloaderTest, OnlyHttpsGivesNothing) {
  const std::string jpeg = picture_bytes(jpeg_signature, 100);
  const std::string png = picture_bytes(png_signature, 64);
  fake_.set_route("/route/cover.jpg", 200, {{"Content-Type", "image/jpeg"}}, jpeg);
  ArtworkFetchSettings with_downloader;
  with_downloader.ca_file = fake_.ca_file();
  with_downloader.download_https = download_https_url;
  ArtworkFetchSettings without_downloader = with_downloader;
  without_downloader.download_https = nullptr;

  struct SchemeCase {
    const char* name;
    std::string url;
    const char* type;
    const std::string& bytes;
    bool needs_downloader;
  };
  const std::vector<SchemeCase> cases = {
      {"https", fake_.address("/route/cover.jpg"), "image/jpeg", jpeg, true},
      {"file", url_of(write("cover.png", png)), "image/png", png, false},
      {"data", "data:image/png;base64," + base64(png), "image/png", png, false},
  };
  for (const auto& c : cases) {
    const auto with = artwork_data_url(c.url, with_downloader);
    ASSERT_TRUE(with) << c.name;
    EXPECT_EQ(payload_of(*with, c.type), c.bytes) << c.name;
    const auto without = artwork_data_url(c.url, without_downloader);
    if (c.needs_downloader) {
      EXPECT_EQ(without, std::nullopt) << c.name;
    } else {
      EXPECT_EQ(without, with) << c.name;
    }
  }
}

}  // namespace
}  // namespace mirl::media::mpris
