#pragma once

#include <fontconfig/fontconfig.h>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirl::shell {

// Owners for fontconfig's handles.
struct FcPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcObjectSetFree {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FcFontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct FcConfigFree {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternFree>;
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetFree>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetFree>;
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigFree>;

// The system faces the page's font stacks name first (web/render/font-families.ts). The page
// drops the ones a machine lacks, since WebKit looks a missing family up again at every size and
// weight; measuring which exist cost the page a lookup per missing face before its first layout,
// so the host names them instead.
inline constexpr std::array<std::string_view, 4> page_system_faces{
    "Segoe UI Variable Display", "Segoe UI Variable Text", "Segoe UI Variable", "Segoe UI"};

// The families of `wanted` that `installed` accepts, in the order of `wanted`.
std::vector<std::string> installed_of(std::span<const std::string_view> wanted,
                                      const std::function<bool(std::string_view)>& installed);

// Whether fontconfig's `config` holds a font of exactly this family (as fontconfig compares
// family names: without regard to case or blanks). Aliases do not count: a family only aliased
// to another is matched by WebKit as the other.
bool has_family(FcConfig* config, std::string_view family);

// Asks fontconfig which of `page_system_faces` are installed, on a thread of its own from
// construction on: loading fontconfig's configuration takes milliseconds, and GTK's start-up
// loads it anyway, so asking early lets the start-up find it loaded.
class SystemFaces {
 public:
  SystemFaces();
  SystemFaces(const SystemFaces&) = delete;
  SystemFaces& operator=(const SystemFaces&) = delete;
  // An answer never taken is still waited for (std::async's own rule), so no thread outlives it.
  ~SystemFaces() = default;

  // The installed faces; waits for the question to end. Asked once.
  std::vector<std::string> take();

 private:
  std::future<std::vector<std::string>> answer_;
};

}  // namespace mirl::shell
