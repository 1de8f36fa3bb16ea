#include "host/shell_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace mirl {
namespace {

struct ModuleCloser {
  void operator()(void* module) const { dlclose(module); }
};
using ModuleHandle = std::unique_ptr<void, ModuleCloser>;

// Where the installed module sits, relative to the installed executable's folder. The build
// names the library folder of the platform (Debian's is lib/<triplet>).
#ifndef MIRL_INSTALLED_MODULE_FOLDER
#define MIRL_INSTALLED_MODULE_FOLDER "../lib/mirl"
#endif
constexpr const char* installed_module_folder = MIRL_INSTALLED_MODULE_FOLDER;

// Beside the executable in the build folder; once installed, in the module folder found from the
// executable's own, so the app runs under any prefix and from wherever the tree is moved.
std::filesystem::path module_path() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return shell_module_name;
  const auto folder = executable.parent_path();
  auto beside = folder / shell_module_name;
  if (std::filesystem::exists(beside, error)) return beside;
  return (folder / installed_module_folder / shell_module_name).lexically_normal();
}

int report_start_failure(const std::string& cause) {
  std::fprintf(stderr, "Could not start Mirl: %s\n", cause.c_str());
  return 1;
}

}  // namespace

int run_windowed_from_module(int argc, char** argv) {
  // RTLD_NODELETE keeps the code mapped after the handle closes: WebKit's threads may still run
  // it while the process exits.
  const ModuleHandle module(dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  if (!module) return report_start_failure(dlerror());
  using Entry = int (*)(int, char**);
  auto* entry = reinterpret_cast<Entry>(dlsym(module.get(), shell_entry_point));  // NOLINT
  if (entry == nullptr) return report_start_failure(dlerror());
  return entry(argc, argv);
}

}  // namespace mirl
