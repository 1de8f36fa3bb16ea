#pragma once

#include <optional>
#include <string>

namespace mirl::shell {

// WebKit runs the page's process inside bubblewrap, with D-Bus reached through xdg-dbus-proxy,
// at these fixed paths.
inline constexpr const char* bubblewrap_path = "/usr/bin/bwrap";
inline constexpr const char* dbus_proxy_path = "/usr/bin/xdg-dbus-proxy";

// Why WebKit's sandbox cannot start here, or nothing when it can. A sandbox that fails only when
// the page's process starts would leave a blank window, so this tries bubblewrap first: the
// programs must be there and bubblewrap must be able to make its namespaces.
std::optional<std::string> web_sandbox_problem();

// What the app tells the user, on standard error and in the page's status line, when the page
// runs without the sandbox.
std::string unsandboxed_notice(const std::string& problem);

// What the app tells the user the same way when it runs as root: bubblewrap then leaves the page's
// process root's user and rights, with the whole system in its view; nothing for anyone else.
// `user` and `effective_user` are the process's real and effective user ids.
std::optional<std::string> root_notice(unsigned user, unsigned effective_user);

}  // namespace mirl::shell
