#include "host/shell/web_sandbox.h"

#include <glib.h>

#include <iterator>
#include <string_view>
#include <vector>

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
constexpr const char* bubblewrap_trial[] = {"--unshare-all",
                                            "--die-with-parent",
                                            "--new-session",
                                            "--ro-bind",
                                            "/",
                                            "/",
                                            "--proc",
                                            "/proc",
                                            "--dev",
                                            "/dev",
                                            "true"};

// Why the programs the sandbox needs are not there, or nothing when they are.
std::optional<std::string> missing_program(const std::string& bubblewrap) {
  if (!is_executable(bubblewrap.c_str()) || !is_executable(bubblewrap_path)) {
    return std::string("bubblewrap is not installed (") + bubblewrap_path + ")";
  }
  if (!is_executable(dbus_proxy_path)) {
    return std::string("xdg-dbus-proxy is not installed (") + dbus_proxy_path + ")";
  }
  return std::nullopt;
}

}  // namespace

SandboxTrial::SandboxTrial() {
  // A test points this at a bubblewrap that fails, to see how the app copes.
  const auto bubblewrap =
      test_overrides::text_from(test_overrides::bubblewrap_variable).value_or(bubblewrap_path);
  problem_ = missing_program(bubblewrap);
  if (problem_) return;
  std::vector<const char*> argv{bubblewrap.c_str()};
  argv.insert(argv.end(), std::begin(bubblewrap_trial), std::end(bubblewrap_trial));
  argv.push_back(nullptr);
  ErrorSlot error;
  trial_ = adopt(g_subprocess_newv(argv.data(),
                                   static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                 G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                   error.out()));
  if (!trial_) problem_ = std::string("bubblewrap could not be run: ") + error.get()->message;
}

std::optional<std::string> SandboxTrial::problem() {
  if (!trial_) return problem_;
  const auto trial = std::move(trial_);
  gchar* raw_err = nullptr;
  ErrorSlot error;
  const bool ran = g_subprocess_communicate_utf8(trial.get(), nullptr, nullptr, nullptr, &raw_err,
                                                 error.out()) != FALSE;
  const CharPtr err(raw_err);
  if (!ran) {
    problem_ = std::string("bubblewrap could not be run: ") + error.get()->message;
  } else if (!g_spawn_check_wait_status(g_subprocess_get_status(trial.get()), nullptr)) {
    const auto detail = first_line(err.get());
    problem_ = "bubblewrap cannot make its namespaces here" +
               (detail.empty() ? std::string() : " (" + detail + ")");
  }
  return problem_;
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
