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

// Frees the pool without waiting: a worker stuck on a hung player must not hold up the exit.
struct ThreadPoolFree {
  void operator()(GThreadPool* pool) const { g_thread_pool_free(pool, TRUE, FALSE); }
};

using ThreadPoolPtr = std::unique_ptr<GThreadPool, ThreadPoolFree>;

}  // namespace mirl::shell
