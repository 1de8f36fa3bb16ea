/*
 * Checks when root gets its notice and how the sandbox trial turns bubblewrap's end into an
 * answer. FakeBubblewrap writes a small shell script that plays bubblewrap, and
 * MIRL_TEST_BUBBLEWRAP points the trial at it. The variable belongs to the whole process, so a
 * test sets it before it constructs its SandboxTrial and unsets it at the end.
 */
#include "host/shell/web_sandbox.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/glib_handles.h"

namespace mirl::shell {
namespace {

TEST(RootNotice, IsGivenWheneverTheRealOrTheEffectiveUserIsRoot) {
  struct Case {
    unsigned user;
    unsigned effective_user;
    bool notice;
  };
  // An id of 0 on either side is enough, so the two mixed pairs tell an "or" of the ids from an
  // "and".
  const std::vector<Case> cases = {
      {0, 0, true}, {1000, 0, true}, {0, 1000, true}, {1000, 1000, false}, {65534, 65534, false},
  };
  for (const auto& c : cases) {
    const auto notice = root_notice(c.user, c.effective_user);
    EXPECT_EQ(notice.has_value(), c.notice) << c.user << " " << c.effective_user;
  }
  EXPECT_EQ(root_notice(0, 0),
            "Mirl runs as root, so the page keeps root's rights inside WebKit's sandbox; start "
            "Mirl as an ordinary user.");
}

// Stands in for bubblewrap: a script in a folder of its own that writes `err` to standard error,
// keeps its arguments in `arguments` beside it and ends with `status`.
class FakeBubblewrap {
 public:
  // `err` becomes the format of the shell's printf, inside single quotes: a backslash and n in it
  // turn into a line break, while a quote or a percent sign would break the script.
  FakeBubblewrap(const std::string& err, int status)
      : folder_(g_dir_make_tmp("mirl-bwrap-XXXXXX", nullptr)) {
    path_ = std::string(folder_.get()) + "/bwrap";
    arguments_ = std::string(folder_.get()) + "/arguments";
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments_ + "'\nprintf '" +
                               err + "' >&2\nexit " + std::to_string(status) + "\n";
    g_file_set_contents(path_.c_str(), script.c_str(), -1, nullptr);
    // g_file_set_contents creates the file without execute permission, and the script has to run
    // by its path.
    g_chmod(path_.c_str(), 0700);
  }
  FakeBubblewrap(const FakeBubblewrap&) = delete;
  FakeBubblewrap& operator=(const FakeBubblewrap&) = delete;
  ~FakeBubblewrap() {
    // g_rmdir removes only an empty folder, so both files go first.
    g_remove(arguments_.c_str());
    g_remove(path_.c_str());
    g_rmdir(folder_.get());
  }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string arguments() const {
    gchar* text = nullptr;
    // A script that never ran leaves no file; the empty text then fails the comparison with the
    // expected arguments.
    if (g_file_get_contents(arguments_.c_str(), &text, nullptr, nullptr) == FALSE) return "";
    const CharPtr owned(text);
    return owned.get();
  }

 private:
  CharPtr folder_;
  std::string path_;
  std::string arguments_;
};

bool sandbox_programs_installed() {
  return g_file_test(bubblewrap_path, G_FILE_TEST_IS_EXECUTABLE) != FALSE &&
         g_file_test(dbus_proxy_path, G_FILE_TEST_IS_EXECUTABLE) != FALSE;
}

TEST(SandboxTrial, AnswersFromHowBubblewrapEnded) {
  if (!sandbox_programs_installed()) GTEST_SKIP() << "bubblewrap or xdg-dbus-proxy is missing";
  struct Case {
    std::string err;
    int status;
    std::optional<std::string> problem;
  };
  const std::vector<Case> cases = {
      {"", 0, std::nullopt},
      {"", 1, "bubblewrap cannot make its namespaces here"},
      {"bwrap: No permissions to create a new namespace\\nsecond line\\n", 1,
       "bubblewrap cannot make its namespaces here (bwrap: No permissions to create a new "
       "namespace)"},
  };
  for (const auto& c : cases) {
    const FakeBubblewrap bubblewrap(c.err, c.status);
    g_setenv("MIRL_TEST_BUBBLEWRAP", bubblewrap.path().c_str(), TRUE);
    // The trial starts in its constructor, so the script and the variable must be in place by now.
    SandboxTrial trial;
    EXPECT_EQ(trial.problem(), c.problem) << c.err << " " << c.status;
    // Asked again, it keeps its answer rather than run or wait a second time.
    EXPECT_EQ(trial.problem(), c.problem) << c.err << " " << c.status;
    // problem() has waited for the script to end, so the file is complete; it holds one argument
    // per line.
    EXPECT_EQ(bubblewrap.arguments(),
              "--unshare-all\n--die-with-parent\n--new-session\n--ro-bind\n/\n/\n--proc\n/proc\n"
              "--dev\n/dev\ntrue\n");
  }
  g_unsetenv("MIRL_TEST_BUBBLEWRAP");
}

TEST(SandboxTrial, NamesAMissingBubblewrapWithoutRunningIt) {
  g_setenv("MIRL_TEST_BUBBLEWRAP", "/nonexistent/bwrap", TRUE);
  SandboxTrial trial;
  // The message names the fixed path, not the one in the variable.
  EXPECT_EQ(trial.problem(), "bubblewrap is not installed (/usr/bin/bwrap)");
  g_unsetenv("MIRL_TEST_BUBBLEWRAP");
}

}  // namespace
}  // namespace mirl::shell
