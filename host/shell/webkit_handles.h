#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "host/glib_handles.h"

namespace mirl::shell {

struct ScriptReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};

using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct ApplicationInfoUnref {
  void operator()(WebKitApplicationInfo* info) const { webkit_application_info_unref(info); }
};

using ApplicationInfoPtr = std::unique_ptr<WebKitApplicationInfo, ApplicationInfoUnref>;

}  // namespace mirl::shell
