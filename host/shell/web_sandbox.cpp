#include "host/shell/web_sandbox.h"

#include <glib.h>

#include <string_view>

#include "host/glib_handles.h"
#include "host/test_overrides.h"

namespace mirl::shell {
namespace {

bool is_executable(const char* path) {
  return g_file_test(path, G_FILE_TEST_IS_EXECUTABLE) != FALSE;
}

std::string first_line(const char* text) {
  const std::string_view all = text == nullptr ? "" : text;
  return std::string(all.substr(0, all.find('\n')));
}

// Runs bubblewrap the way WebKit needs it: every namespace it can unshare, the system read-only.
std::optional<std::string> try_bubblewrap(const char* bubblewrap) {
  const char* argv[] = {bubblewrap,
                        "--unshare-all",
                        "--die-with-parent",
                        "--new-session",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "true",
                        nullptr};
  gchar* raw_err = nullptr;
  gint status = 0;
  ErrorSlot error;
  const bool ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, &raw_err, &status, error.out()) != FALSE;
  const CharPtr err(raw_err);
  if (!ran) return std::string("bubblewrap could not be run: ") + error.get()->message;
  if (!g_spawn_check_wait_status(status, nullptr)) {
    const auto detail = first_line(err.get());
    return "bubblewrap cannot make its namespaces here" +
           (detail.empty() ? std::string() : " (" + detail + ")");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> web_sandbox_problem() {
  // A test points this at a bubblewrap that fails, to see how the app copes.
  const auto bubblewrap =
      test_overrides::text_from(test_overrides::bubblewrap_variable).value_or(bubblewrap_path);
  if (!is_executable(bubblewrap.c_str()) || !is_executable(bubblewrap_path)) {
    return std::string("bubblewrap is not installed (") + bubblewrap_path + ")";
  }
  if (!is_executable(dbus_proxy_path)) {
    return std::string("xdg-dbus-proxy is not installed (") + dbus_proxy_path + ")";
  }
  return try_bubblewrap(bubblewrap.c_str());
}

std::string unsandboxed_notice(const std::string& problem) {
  return "The page runs without WebKit's sandbox: " + problem + ".";
}

std::optional<std::string> root_notice(unsigned user, unsigned effective_user) {
  if (user != 0 && effective_user != 0) return std::nullopt;
  return std::string(
      "Mirl runs as root, so the page keeps root's rights inside WebKit's sandbox; start Mirl as "
      "an ordinary user.");
}

}  // namespace mirl::shell
