#include "host/shell/script_bridge.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace mirl::shell {
namespace {

constexpr const char* handler_name = "mirl";

// One call in flight. The WebKit objects are touched only on the main thread: the worker
// fills in the answer, and the main loop replies and lets them go.
struct PendingCall {
  ScriptReplyPtr reply;
  GObjectPtr<JSCValue> message;
  std::function<Result<std::string>()> run;
  std::optional<Result<std::string>> answer;
};

void send_answer(WebKitScriptMessageReply* reply, JSCValue* message,
                 const Result<std::string>& answer) {
  if (!answer.ok()) {
    webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    return;
  }
  const auto text =
      adopt(jsc_value_new_string(jsc_value_get_context(message), answer.value().c_str()));
  webkit_script_message_reply_return_value(reply, text.get());
}

void finish_call(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)));
  send_answer(call->reply.get(), call->message.get(),
              call->answer.value_or(Failure{"The command ended without an answer."}));
  // The task may be finalized on a worker thread; the WebKit objects must go here.
  call->reply.reset();
  call->message.reset();
}

void run_call(GTask* task) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(task));
  call->answer = call->run();
  g_task_return_boolean(task, TRUE);
}

GObjectPtr<GTask> make_task(std::unique_ptr<PendingCall> call) {
  auto task = adopt(g_task_new(nullptr, nullptr, finish_call, nullptr));
  g_task_set_task_data(task.get(), call.release(), [](gpointer data) {
    std::unique_ptr<PendingCall>(static_cast<PendingCall*>(data));
  });
  return task;
}

// Only the start document may use the bridge; the navigation policy keeps the view there.
bool is_from_start_document(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && config::is_app_document(uri);
}

}  // namespace

ScriptBridge::ScriptBridge(bridge::CommandHandlers commands, bridge::WindowHandlers window)
    : commands_(std::move(commands)), window_(std::move(window)) {}

void ScriptBridge::attach(WebKitUserContentManager* manager, WebKitWebView* view,
                          const config::ServiceAddresses& services, const std::string& notice) {
  view_ = view;
  const auto script = host_marker_script(services, notice);
  const UserScriptPtr user_script(
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, user_script.get());
  if (!notice.empty()) {
    const auto shown = notice_script(notice);
    const UserScriptPtr notice_user_script(
        webkit_user_script_new(shown.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager, notice_user_script.get());
  }
  g_signal_connect(manager, "script-message-with-reply-received::mirl", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                         nullptr);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<ScriptBridge*>(self)->dispatch(message, reply);
  return TRUE;
}

void ScriptBridge::dispatch(JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!is_from_start_document(view_)) {
    webkit_script_message_reply_return_error_message(reply, "The host answers only Mirl's page.");
    return;
  }
  if (!jsc_value_is_string(message)) {
    send_answer(reply, message, Failure{"The command call is not a JSON text."});
    return;
  }
  const CharPtr text(jsc_value_to_string(message));
  auto call = bridge::parse_call(text.get());
  if (!call.ok()) {
    send_answer(reply, message, Failure{call.error()});
    return;
  }
  auto prepared = bridge::prepare_command(commands_, call.value().command, call.value().args);
  if (auto* failure = std::get_if<Failure>(&prepared)) {
    send_answer(reply, message, *failure);
    return;
  }
  if (std::holds_alternative<bridge::NotACommand>(prepared)) {
    send_answer(reply, message,
                bridge::run_shell_command(window_, call.value().command, call.value().args));
    return;
  }
  auto& job = std::get<bridge::CommandJob>(prepared);
  auto pending = std::make_unique<PendingCall>();
  pending->reply.reset(webkit_script_message_reply_ref(reply));
  pending->message = retain(message);
  pending->run = std::move(job.run);
  // The lane's work holds the task until it has run; a task dropped at exit goes with it.
  const std::shared_ptr<GTask> task(make_task(std::move(pending)).release(), g_object_unref);
  lanes_.push(job.lane, job.key, [task] { run_call(task.get()); });
}

std::string host_marker_script(const config::ServiceAddresses& services,
                               const std::string& notice) {
  const nlohmann::json addresses = {
      {"lrclib", services.lrclib},
      {"amllTtmlDb", services.amll_ttml_db},
      {"liriqo", services.liriqo},
  };
  const nlohmann::json notice_text = notice;
  const nlohmann::json platform = std::string(config::platform_words.name);
  // The handler is taken at document start, before any page script can replace it, and
  // invoke turns WebKit's Error rejections into the plain text the page shows.
  return R"js((() => {
  const handler = window.webkit.messageHandlers.mirl;
  const post = handler.postMessage.bind(handler);
  const services = )js" +
         addresses.dump() + R"js(;
  const notice = )js" +
         notice_text.dump(-1, ' ', true) + R"js(;
  const platform = )js" +
         platform.dump() + R"js(;
  const textOf = (error) => (error instanceof Error ? error.message : String(error));
  const invoke = (command, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(textOf(error));
    }
    return post(message).then(
      (reply) => JSON.parse(reply),
      (error) => Promise.reject(textOf(error)),
    );
  };
  Object.defineProperty(window, "mirlHost", {
    value: Object.freeze({
      shell: "webkitgtk",
      invoke,
      notice,
      platform,
      services: Object.freeze({
        lrclib: services.lrclib,
        amllTtmlDb: services.amllTtmlDb,
        liriqo: services.liriqo,
      }),
    }),
    enumerable: true,
  });
})();
)js";
}

std::string notice_script(const std::string& notice) {
  // The page owns its status line and rewrites it as it goes; the notice stays at its end, so the
  // user reads it whatever the page says.
  return R"js((() => {
  const notice = )js" +
         nlohmann::json(notice).dump(-1, ' ', true) + R"js(;
  const keep = (status) => {
    const text = status.textContent ?? "";
    if (!text.includes(notice)) status.textContent = text === "" ? notice : `${text} ${notice}`;
  };
  const watch = (status) => {
    keep(status);
    new MutationObserver(() => keep(status)).observe(status, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  };
  const status = document.getElementById("status");
  if (status !== null) {
    watch(status);
    return;
  }
  const waiting = new MutationObserver(() => {
    const found = document.getElementById("status");
    if (found === null) return;
    waiting.disconnect();
    watch(found);
  });
  waiting.observe(document.documentElement, { childList: true, subtree: true });
})();
)js";
}

}  // namespace mirl::shell
