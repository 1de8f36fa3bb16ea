#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "host/glib_handles.h"

namespace mirl::shell {

// WebKit runs the page's process inside bubblewrap, with D-Bus reached through xdg-dbus-proxy,
// at these fixed paths.
inline constexpr const char* bubblewrap_path = "/usr/bin/bwrap";
inline constexpr const char* dbus_proxy_path = "/usr/bin/xdg-dbus-proxy";

// Finds out whether WebKit's sandbox can start here. A sandbox that fails only when the page's
// process starts would leave a blank window, so this tries bubblewrap first: the programs must be
// there and bubblewrap must be able to make its namespaces. The trial runs from construction on,
// alongside the rest of the start-up, and is waited for only when its answer is asked.
class SandboxTrial {
 public:
  SandboxTrial();
  SandboxTrial(const SandboxTrial&) = delete;
  SandboxTrial& operator=(const SandboxTrial&) = delete;
  ~SandboxTrial() = default;

  // Why the sandbox cannot start, or nothing when it can; waits for the trial to end.
  std::optional<std::string> problem();

 private:
  std::optional<std::string> problem_;
  // Bubblewrap while it runs; once it has been asked, or if it never started, nothing. A trial
  // let go unasked ends on its own and GLib reaps it.
  GObjectPtr<GSubprocess> trial_;
};

// What the app tells the user, on standard error and in the page's status line, when the page
// runs without the sandbox.
std::string unsandboxed_notice(const std::string& problem);

// What the app tells the user the same way when it runs as root: bubblewrap then leaves the page's
// process root's user and rights, with the whole system in its view; nothing for anyone else.
// `user` and `effective_user` are the process's real and effective user ids.
std::optional<std::string> root_notice(unsigned user, unsigned effective_user);

}  // namespace mirl::shell
