#include "host/lyric_files/lyric_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace mirl::lyric_files {
namespace {

// The page checks the same table against its own functions, so both sides stay one rule.
nlohmann::json name_matching_cases() {
  std::ifstream file(MIRL_NAME_MATCHING_CASES);
  return nlohmann::json::parse(file);
}

TEST(LyricNamesTest, AgreesWithThePageOnEveryTextCase) {
  const auto cases = name_matching_cases();
  const std::map<std::string, std::function<std::string(std::string_view)>> functions = {
      {"normalizeText", normalize_text},
      {"stripTitleDecorations", strip_title_decorations},
      {"baseTitle", base_title},
      {"primaryArtist", primary_artist},
      {"versionTags", version_tags}};
  for (const auto& [name, function] : functions) {
    ASSERT_FALSE(cases.at(name).empty()) << name;
    for (const auto& item : cases.at(name)) {
      const auto input = item.at(0).get<std::string>();
      EXPECT_EQ(function(input), item.at(1).get<std::string>()) << name << "(" << input << ")";
    }
  }
}

TEST(LyricNamesTest, AgreesWithThePageOnEveryMatchCase) {
  const auto cases = name_matching_cases();
  const std::map<std::string, std::function<bool(std::string_view, std::string_view)>> functions = {
      {"titlesMatch", titles_match}, {"artistsMatch", artists_match}};
  for (const auto& [name, function] : functions) {
    ASSERT_FALSE(cases.at(name).empty()) << name;
    for (const auto& item : cases.at(name)) {
      const auto a = item.at(0).get<std::string>();
      const auto b = item.at(1).get<std::string>();
      EXPECT_EQ(function(a, b), item.at(2).get<bool>()) << name << "(" << a << ", " << b << ")";
    }
  }
}

// Names on disk are bytes and may not be UTF-8; they must neither crash nor match by accident.
TEST(LyricNamesTest, BytesThatAreNotUtf8BecomeAReplacementCharacter) {
  EXPECT_EQ(normalize_text("Caf\xE9 Song"), "caf song");
  EXPECT_FALSE(titles_match("Caf\xE9", "Cafe"));
  EXPECT_EQ(primary_artist("Art\xFFist & Guest"), "Art\xEF\xBF\xBDist");
}

// Titles come from any player; long runs of blanks and dashes keep their meaning.
TEST(LyricNamesTest, LongRunsOfBlanksAndDashesAreHandled) {
  std::string title = "Song";
  for (int index = 0; index < 200'000; ++index) title += " - ";
  title += "x";
  EXPECT_EQ(strip_title_decorations(title), title);
  EXPECT_EQ(primary_artist(std::string(300'000, ' ') + "Artist"), "Artist");
}

}  // namespace
}  // namespace mirl::lyric_files
