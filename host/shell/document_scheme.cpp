/*
 * Answers WebKit's requests for the app's own URI scheme from documents built into the program. A
 * request is matched by host and then by path, the document found is expanded into memory, and
 * respond() sends it with the content security policy attached. Unknown addresses get a 404
 * through the same function, while a document that cannot be expanded ends as a load error. The
 * policy text is shared by pointer with the registered callback.
 */
#include "host/shell/document_scheme.h"

#include <libsoup/soup.h>

#include <string_view>

#include "host/app_config.h"
#include "host/embed/embedded_documents.h"
#include "host/shell/webkit_handles.h"

namespace mirl::shell {
namespace {

// Compares the host exactly. An address that does not parse, or has no host, counts as foreign.
// The host text belongs to the parsed URI, so it is compared before that handle goes.
bool is_app_host(const char* uri) {
  const UriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  return host != nullptr && std::string_view(host) == config::document_host;
}

void respond(WebKitURISchemeRequest* request, const std::string& policy, guint status,
             const char* reason, std::string_view mime_type, BytesPtr body) {
  const auto size = static_cast<gint64>(g_bytes_get_size(body.get()));
  // The stream takes its own reference to the bytes, so the body handle can be released when this
  // function returns.
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  // A string_view need not end in NUL, so a temporary string provides the terminator and lives
  // until the call returns.
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(mime_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_not_found(WebKitURISchemeRequest* request, const std::string& policy) {
  constexpr std::string_view text = "Not found";
  respond(request, policy, SOUP_STATUS_NOT_FOUND, "Not Found", "text/plain; charset=utf-8",
          BytesPtr(g_bytes_new(text.data(), text.size())));
}

void serve_document(WebKitURISchemeRequest* request, gpointer policy_data) {
  const auto& policy = *static_cast<const std::string*>(policy_data);
  const auto* document = is_app_host(webkit_uri_scheme_request_get_uri(request))
                             ? embed::find_document(embed::page_documents(),
                                                    webkit_uri_scheme_request_get_path(request))
                             : nullptr;
  if (document == nullptr) {
    respond_not_found(request, policy);
    return;
  }
  // Not const, so that the expanded text can be moved out below instead of copied.
  auto bytes = embed::expand(*document);
  if (!bytes.ok()) {
    const ErrorPtr error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, bytes.error().c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto body = std::move(bytes).value();
  const auto size = body.size();
  // GLib takes the string's buffer over without a copy and frees it with the string.
  auto owned = std::make_unique<std::string>(std::move(body));
  // Taken only after the string has reached its final place on the heap: a short string keeps its
  // characters inside the object, so a pointer taken before the move would dangle. Pointer and
  // size are both fixed before release() gives up the string.
  const void* data = owned->data();
  BytesPtr bytes_handle(g_bytes_new_with_free_func(
      data, size,
      [](gpointer text) { std::unique_ptr<std::string>(static_cast<std::string*>(text)); },
      owned.release()));
  respond(request, policy, SOUP_STATUS_OK, "OK", document->mime_type, std::move(bytes_handle));
}

}  // namespace

void register_document_scheme(WebKitWebContext* context, const std::string& policy) {
  const std::string scheme(config::document_scheme);
  // Secure, so the page counts as a secure context; CORS-enabled, so its own fetches and module
  // scripts load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // The cast only fits the policy into GLib's untyped pointer; serve_document reads it as const
  // again. No destroy function is given, because the caller keeps ownership.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_document,
                                         const_cast<std::string*>(&policy), nullptr);
}

}  // namespace mirl::shell
