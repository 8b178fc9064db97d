/*
 * Answers the engine's requests for local assets from two file-level variables, which a
 * LocalScheme fills when made and empties when destroyed. The handler is registered without user
 * data, so these variables are its only link to the run. A request passes from URL parsing through
 * the host check to the asset lookup, and each path ends in one finish call: an error, a plain
 * body or a body with headers.
 */
#include "web/local_scheme.hpp"

#include "core/local_origin.hpp"
#include "gobject.hpp"
#include "web/web_context.hpp"

#include <webkit2/webkit2.h>

#include <casement/url/url.hpp>

namespace casement::linux_backend {

namespace {

// The assets of the run under way and its headers; loop thread only.
const AssetTable* current_assets = nullptr;
detail::Headers current_headers;

void fail(WebKitURISchemeRequest* request, const char* message) {
  glib::Error error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Serves only the host "localhost"; any other host of the scheme is refused.
void answer(WebKitURISchemeRequest* request, gpointer) {
  if (!current_assets) {
    fail(request, "no such asset");
    return;
  }
  auto parsed = url::Url::try_parse(webkit_uri_scheme_request_get_uri(request));
  if (!parsed || parsed->hostname() != local_host) {
    fail(request, "unknown local host");
    return;
  }
  auto response = detail::serve_local(*current_assets, parsed->pathname());
  if (!response) {
    fail(request, "no such asset");
    return;
  }
  // The engine may read the stream after this function returns, so the body moves to the heap; the
  // bytes own it and delete it with their last reference.
  auto* body = new std::string(std::move(response->body));
  glib::Bytes bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, body));
  auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto size = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  if (current_headers.empty()) {
    webkit_uri_scheme_request_finish(request, stream.get(), size, response->mime_type.c_str());
    return;
  }
  auto answer = GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_content_type(answer.get(), response->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Appending keeps repeated names: two entries with the same name become two header fields, where
  // replacing would keep only the last.
  for (const auto& [name, value] : current_headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void register_with_engine() {
  // Outlives every LocalScheme, because the engine accepts a scheme only once per context.
  static bool registered = false;
  if (registered) return;
  registered = true;
  WebKitWebContext* context = web_context();
  std::string scheme(local_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
}

}  // namespace

LocalScheme::LocalScheme(const AssetTable& assets, detail::Headers headers) {
  register_with_engine();
  // Only the address is kept, so the table must outlive this object.
  current_assets = &assets;
  current_headers = std::move(headers);
}

LocalScheme::~LocalScheme() {
  current_assets = nullptr;
  current_headers.clear();
}

}  // namespace casement::linux_backend
