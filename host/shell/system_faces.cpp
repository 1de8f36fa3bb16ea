/*
 * Finds out which of the page's font families this machine has. Constructing SystemFaces starts
 * the question on another thread, where installed_of filters page_system_faces through has_family;
 * take() then waits for the result and hands it over. The filter itself knows nothing of
 * fontconfig, so a plain set can stand in for it.
 */
#include "host/shell/system_faces.h"

#include <string>

namespace mirl::shell {
namespace {

const FcChar8* as_fc_text(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());  // NOLINT
}

std::vector<std::string> ask_fontconfig() {
  // The current configuration, loaded on first use; GTK's text then finds it loaded.
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return {};
  return installed_of(page_system_faces,
                      [config](std::string_view family) { return has_family(config, family); });
}

}  // namespace

std::vector<std::string> installed_of(std::span<const std::string_view> wanted,
                                      const std::function<bool(std::string_view)>& installed) {
  std::vector<std::string> found;
  for (const auto family : wanted) {
    if (installed(family)) found.emplace_back(family);
  }
  return found;
}

bool has_family(FcConfig* config, std::string_view family) {
  // A string_view need not end in a zero byte, which fontconfig's C strings do, hence the copy.
  const std::string name(family);
  const FcPatternPtr pattern(FcPatternCreate());
  if (!pattern || FcPatternAddString(pattern.get(), FC_FAMILY, as_fc_text(name)) == FcFalse) {
    return false;
  }
  const FcObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr)));
  if (!objects) return false;
  // Listing matches the pattern's family against every installed font's names, without the
  // configuration's substitutions.
  const FcFontSetPtr fonts(FcFontList(config, pattern.get(), objects.get()));
  return fonts && fonts->nfont > 0;
}

SystemFaces::SystemFaces() : answer_(std::async(std::launch::async, ask_fontconfig)) {}

std::vector<std::string> SystemFaces::take() {
  // get() leaves the future invalid, so a second call returns an empty list at once.
  return answer_.valid() ? answer_.get() : std::vector<std::string>{};
}

}  // namespace mirl::shell
