#include "host/media/artwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace mirl::media {
namespace {

using namespace std::string_literals;

const std::string jpeg_signature = "\xFF\xD8\xFF\xE0"s;
const std::string png_signature = "\x89PNG\r\n\x1A\n"s;

// A picture of exactly `size` bytes that starts with `signature`.
std::string picture_bytes(const std::string& signature, std::size_t size) {
  std::string bytes(size, '\x5A');
  bytes.replace(0, std::min(signature.size(), size), signature.substr(0, size));
  return bytes;
}

// --- Magic bytes, type choice, size ---

struct SniffCase {
  const char* name;
  std::string bytes;
  std::optional<std::string_view> type;
};

TEST(SniffImageType, KnowsTheFourSignaturesAndNothingElse) {
  const std::vector<SniffCase> cases = {
      {"jpeg", "\xFF\xD8\xFF\xDB rest"s, "image/jpeg"},
      {"png", png_signature + "IHDR", "image/png"},
      {"gif87a", "GIF87a....", "image/gif"},
      {"gif89a", "GIF89a", "image/gif"},
      {"webp", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"riff but wave", "RIFF\x10\0\0\0WAVEfmt "s, std::nullopt},
      {"riff cut short", "RIFF\x10\0\0\0WEB"s, std::nullopt},
      {"png signature cut short", png_signature.substr(0, 7), std::nullopt},
      {"jpeg lacking third byte", "\xFF\xD8\x00"s, std::nullopt},
      {"gif of unknown version", "GIF88a", std::nullopt},
      {"text", "<html>", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_image_type(c.bytes), c.type) << c.name;
  }
}

struct ChoiceCase {
  const char* name;
  std::optional<std::string> declared;
  std::string bytes;
  std::optional<std::string> type;
};

TEST(ChooseImageType, NamedTypeWinsBlankFallsBackFileNeedsMagic) {
  const std::string png = png_signature + "data";
  const std::vector<ChoiceCase> cases = {
      {"file jpeg", std::nullopt, jpeg_signature, "image/jpeg"},
      {"file not a picture", std::nullopt, "plain text", std::nullopt},
      {"named type kept", "image/webp", png, "image/webp"},
      {"named type kept for any bytes", "image/gif", "plain text", "image/gif"},
      {"bitmap refused", "image/bmp", png, std::nullopt},
      {"capitals refused", "IMAGE/JPEG", jpeg_signature, std::nullopt},
      {"other text refused", "text/html", png, std::nullopt},
      {"blank uses magic", "", png, "image/png"},
      {"blank without magic is jpeg", "", "plain text", "image/jpeg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_image_type(c.declared, c.bytes), c.type) << c.name;
  }
}

TEST(CheckPicture, OneToTwoMillionBytes) {
  EXPECT_FALSE(check_picture({std::nullopt, ""}));
  EXPECT_TRUE(check_picture({"", "x"})) << "one byte with a blank type";
  EXPECT_TRUE(check_picture({std::nullopt, picture_bytes(jpeg_signature, artwork_size_limit)}));
  EXPECT_FALSE(
      check_picture({std::nullopt, picture_bytes(jpeg_signature, artwork_size_limit + 1)}));
  EXPECT_FALSE(check_picture({"image/png", picture_bytes(png_signature, artwork_size_limit + 1)}));
}

}  // namespace
}  // namespace mirl::media
