/*
 * Checks the font question at each level: the plain filter against made-up sets, has_family
 * against configurations built for the test, and SystemFaces against the same lookup done
 * directly. The last test reads the page's TypeScript source and compares its list with
 * page_system_faces. The has_family test borrows a real font from the machine and is skipped where
 * there is none.
 */
#include "host/shell/system_faces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace mirl::shell {
namespace {

TEST(InstalledOf, KeepsTheAskedOrderAndOnlyWhatIsInstalled) {
  struct Case {
    std::set<std::string_view> installed;
    std::vector<std::string> expected;
  };
  // The set sorts "Segoe UI" before "Segoe UI Variable Display", so the third case passes only if
  // the order comes from page_system_faces. "DejaVu Sans" is installed but not asked for, so it
  // must not appear.
  const std::vector<Case> cases = {
      {{}, {}},
      {{"Segoe UI"}, {"Segoe UI"}},
      {{"Segoe UI", "Segoe UI Variable Display"}, {"Segoe UI Variable Display", "Segoe UI"}},
      {{"Segoe UI Variable Text", "DejaVu Sans"}, {"Segoe UI Variable Text"}},
      {{"Segoe UI Variable Display", "Segoe UI Variable Text", "Segoe UI Variable", "Segoe UI"},
       {"Segoe UI Variable Display", "Segoe UI Variable Text", "Segoe UI Variable", "Segoe UI"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(installed_of(page_system_faces,
                           [&c](std::string_view family) { return c.installed.contains(family); }),
              c.expected);
  }
}

// One font of the machine, as its file and family, for a configuration that holds it alone.
struct SomeFont {
  std::string file;
  std::string family;
};

std::optional<SomeFont> some_installed_font() {
  // An empty pattern matches every font; the object set says which properties the listed patterns
  // carry, so file and family must both be named.
  const FcPatternPtr all(FcPatternCreate());
  const FcObjectSetPtr objects(FcObjectSetBuild(FC_FILE, FC_FAMILY, static_cast<char*>(nullptr)));
  const FcFontSetPtr fonts(FcFontList(FcConfigGetCurrent(), all.get(), objects.get()));
  if (!fonts) return std::nullopt;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
      // The two strings belong to the font set, which is freed on return, so SomeFont copies them.
      return SomeFont{reinterpret_cast<const char*>(file),     // NOLINT
                      reinterpret_cast<const char*>(family)};  // NOLINT
    }
  }
  return std::nullopt;
}

TEST(HasFamily, FindsTheFamiliesOfTheConfigurationsFontsOnly) {
  const auto font = some_installed_font();
  if (!font) GTEST_SKIP() << "no fonts installed";
  // A created configuration starts without fonts, unlike the current one, so the file added next
  // is its only source of families.
  const FcConfigPtr config(FcConfigCreate());
  ASSERT_TRUE(FcConfigAppFontAddFile(
      config.get(), reinterpret_cast<const FcChar8*>(font->file.c_str())));  // NOLINT
  EXPECT_TRUE(has_family(config.get(), font->family)) << font->family;
  EXPECT_FALSE(has_family(config.get(), "Mirl No Such Family"));
  // An installed name with more words after it is another family, so a match on the beginning
  // alone would fail here.
  EXPECT_FALSE(has_family(config.get(), font->family + " Variable Display"));
  // The same family in a configuration without fonts shows that has_family asks the one it is
  // given, not the machine's.
  const FcConfigPtr empty(FcConfigCreate());
  EXPECT_FALSE(has_family(empty.get(), font->family));
}

TEST(SystemFaces, AnswersInstalledPageFacesInTheirOrder) {
  SystemFaces faces;
  const auto found = faces.take();
  std::vector<std::string> expected;
  for (const auto family : page_system_faces) {
    if (has_family(FcConfigGetCurrent(), family)) expected.emplace_back(family);
  }
  EXPECT_EQ(found, expected);
}

// The host names the faces of the page's list, so the two lists must be the same.
TEST(PageSystemFaces, AreThoseThePageStacksName) {
  std::ifstream source(MIRL_SOURCE_DIR "/web/render/font-families.ts");
  ASSERT_TRUE(source) << "web/render/font-families.ts";
  std::stringstream text;
  text << source.rdbuf();
  const std::string all = text.str();
  std::smatch list;
  // The capture runs to the first closing bracket and may span lines, so the list can be wrapped;
  // its items must be in single quotes to be picked up below.
  ASSERT_TRUE(std::regex_search(all, list, std::regex(R"(SYSTEM_FACES = \[([^\]]*)\])")));
  std::vector<std::string> page;
  const std::string items = list[1].str();
  const std::regex quoted("'([^']*)'");
  for (std::sregex_iterator it(items.begin(), items.end(), quoted), end; it != end; ++it) {
    page.push_back((*it)[1].str());
  }
  EXPECT_EQ(page, std::vector<std::string>(page_system_faces.begin(), page_system_faces.end()));
}

}  // namespace
}  // namespace mirl::shell
