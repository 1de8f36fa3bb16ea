#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "host/app_config.h"
#include "host/command_bridge.h"
#include "host/shell/command_runner.h"
#include "host/shell/webkit_handles.h"

namespace mirl::shell {

// Carries the page's calls to the command table and its answers back. The window operations run
// at once on the window's thread; every other command runs off it, on its lane
// (host/work_lanes.h): media_control on one thread of its own, strictly in arrival order; the
// others on threads that no other command can fill. Answers are always given on the main loop.
class ScriptBridge {
 public:
  ScriptBridge(bridge::CommandHandlers commands, bridge::WindowHandlers window);
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;
  ~ScriptBridge() = default;

  // Injects the host marker at document start and listens for calls on the manager. The page
  // shows the marker's notice at the end of its own status line.
  void attach(WebKitUserContentManager* manager, WebKitWebView* view,
              const config::ServiceAddresses& services, const std::string& notice,
              const std::vector<std::string>& system_faces);

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void dispatch(JSCValue* message, WebKitScriptMessageReply* reply);

  bridge::HostHandlers handlers_;
  WebKitWebView* view_ = nullptr;
  CommandRunner runner_;
};

// The user script that defines window.mirlHost for the page; `notice` is its `notice`, a text
// the host wants the user to read ("" for none), its `platform` names the platform in the
// words of config::platform_words ("Linux"), and its `systemFaces` are `system_faces`, the
// installed faces among those the page's font stacks name (system_faces.h).
std::string host_marker_script(const config::ServiceAddresses& services, const std::string& notice,
                               const std::vector<std::string>& system_faces);

}  // namespace mirl::shell
