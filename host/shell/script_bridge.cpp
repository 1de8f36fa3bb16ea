/*
 * Connects the page's script calls to the host's command handlers. attach injects a script that
 * defines window.mirlHost and listens for its messages; each message reaches dispatch, which
 * checks the page and the text, has the call parsed and prepared, and gives the resulting job to
 * the runner. A call that fails a check is answered at once with an error, and the others are
 * answered when the runner calls back. The script's invoke turns that answer into a resolved or
 * rejected promise.
 */
#include "host/shell/script_bridge.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace mirl::shell {
namespace {

// The same name stands in the signal detail in attach and in messageHandlers.mirl in the injected
// script; all three must change together.
constexpr const char* handler_name = "mirl";

// An error rejects the page's promise. A value goes back as a JavaScript string holding JSON,
// which invoke parses, so the text must be valid JSON.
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

// Only the start document may use the bridge; the navigation policy keeps the view there.
bool is_from_start_document(WebKitWebView* view) {
  // Null until the view has been given something to load, which counts as a foreign page.
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && config::is_app_document(uri);
}

}  // namespace

ScriptBridge::ScriptBridge(bridge::CommandHandlers commands, bridge::WindowHandlers window)
    : handlers_{.commands = std::move(commands), .window = std::move(window)} {}

void ScriptBridge::attach(WebKitUserContentManager* manager, WebKitWebView* view,
                          const config::ServiceAddresses& services, const std::string& notice,
                          const std::vector<std::string>& system_faces) {
  // Borrowed, and set before the handler is registered because dispatch reads it for each message.
  view_ = view;
  const auto script = host_marker_script(services, notice, system_faces);
  // Goes into the top frame only, so embedded frames get no mirlHost. The two nulls are the allow
  // and block lists: the script is not limited by address.
  const UserScriptPtr user_script(
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, user_script.get());
  // Connected before the handler is registered, so no message can arrive unheard. The signal keeps
  // a bare pointer to this object, which must stay in place while the manager can emit.
  g_signal_connect(manager, "script-message-with-reply-received::mirl", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name,
                                                                         nullptr);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<ScriptBridge*>(self)->dispatch(message, reply);
  // TRUE tells WebKit that the message is taken care of, even if the reply is still to come from a
  // worker lane.
  return TRUE;
}

void ScriptBridge::dispatch(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Comes before the message is looked at, so another document learns nothing about the commands.
  if (!is_from_start_document(view_)) {
    webkit_script_message_reply_return_error_message(reply, "The host answers only Mirl's page.");
    return;
  }
  // Needed because the conversion below accepts any value: a plain object would become "[object
  // Object]" and fail later with a less useful error.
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
  // Yields a failure, a name that is no command, or a job. The first two must be dealt with before
  // the job is taken out below, where std::get would throw on them.
  auto prepared = bridge::prepare_call(handlers_, call.value().command, call.value().args);
  if (auto* failure = std::get_if<Failure>(&prepared)) {
    send_answer(reply, message, *failure);
    return;
  }
  if (std::holds_alternative<bridge::NotACommand>(prepared)) {
    send_answer(reply, message, bridge::unknown_command(call.value().command));
    return;
  }
  // The reply is let go on the main loop, where the WebKit objects must go.
  const auto target = std::make_shared<std::pair<ScriptReplyPtr, GObjectPtr<JSCValue>>>(
      ScriptReplyPtr(webkit_script_message_reply_ref(reply)), retain(message));
  // The callback becomes a std::function, which must be copyable; the two handles are move-only,
  // so they are shared through target. They hold references of their own because a worker's answer
  // comes after the signal handler has returned.
  runner_.run(std::move(std::get<bridge::CommandJob>(prepared)),
              [target](const Result<std::string>& answer) {
                send_answer(target->first.get(), target->second.get(), answer);
              });
}

// Each value enters the script as dumped JSON, which is also a JavaScript literal, so a quote or
// line break in a notice cannot end the string. A call such as invoke("media_control") posts
// {"cmd":"media_control","args":{}}; arguments that cannot be serialized reject the promise before
// anything is sent.
std::string host_marker_script(const config::ServiceAddresses& services, const std::string& notice,
                               const std::vector<std::string>& system_faces) {
  // The keys are the property names the script reads from services, so both sides must match.
  const nlohmann::json addresses = {
      {"lrclib", services.lrclib},
      {"amllTtmlDb", services.amll_ttml_db},
      {"liriqo", services.liriqo},
  };
  // An empty notice is still written, as "". The dump below escapes non-ASCII characters and
  // throws on text that is not valid UTF-8.
  const nlohmann::json notice_text = notice;
  const nlohmann::json platform = std::string(config::platform_words.name);
  // Becomes an array, [] when there are no faces, which the script freezes before the page sees
  // it.
  const nlohmann::json faces = system_faces;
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
  const systemFaces = )js" +
         faces.dump(-1, ' ', true) + R"js(;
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
      systemFaces: Object.freeze(systemFaces),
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

}  // namespace mirl::shell
