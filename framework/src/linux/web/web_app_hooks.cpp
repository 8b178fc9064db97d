/*
 * Injects two scripts into every frame and passes the calls they send on to a native callback. The
 * page script runs in the page's own world, the relay in a named isolated world, where the message
 * handler is registered too. Each message arrives in on_script_message, is answered, split into
 * its parts and handed to the callback given to attach. The hooks must live as long as calls are
 * wanted, since their end disconnects the handler.
 */
#include "web/web_app_hooks.hpp"

#include "web/webkit_records.hpp"
#include "web_app_page_script.hpp"   // generated from web_app_page.js
#include "web_app_relay_script.hpp"  // generated from web_app_relay.js

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace casement::linux_backend {

namespace {

constexpr const char* world = "casement-web-app";
constexpr const char* channel = "casementWebApp";

void add_script(WebKitUserContentManager* manager, const std::string& source, const char* in_world) {
  UserScript script(in_world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                in_world, nullptr, nullptr)
                             : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// Three newline-ended parts (origin, "0" or "1", address), then the call. From "O", "1", "U" and
// "{}" on four lines come origin O, top true, url U and call {}. The call is all that remains, so
// it may hold newlines itself; fewer than three newlines, or another flag, gives none.
std::optional<WebAppMessage> split(std::string_view text) {
  WebAppMessage message;
  std::size_t at = 0;
  std::string parts[3];
  for (auto& part : parts) {
    auto end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    part = std::string(text.substr(at, end - at));
    at = end + 1;
  }
  if (parts[1] != "0" && parts[1] != "1") return std::nullopt;
  message.origin = std::move(parts[0]);
  message.top = parts[1] == "1";
  message.url = std::move(parts[2]);
  message.call = std::string(text.substr(at));
  return message;
}

}  // namespace

std::unique_ptr<WebAppHooks> WebAppHooks::attach(WebKitUserContentManager* manager, const WebAppSettings& settings,
                                                 std::function<void(WebAppMessage)> on_message) {
  std::unique_ptr<WebAppHooks> hooks(new WebAppHooks());
  hooks->manager_ = GRef<WebKitUserContentManager>::retain(manager);
  hooks->on_message_ = std::move(on_message);
  add_script(manager, std::string(web_app_relay_script), world);
  nlohmann::json rules = {{"origin", settings.origin}, {"schemes", settings.schemes}};
  // The generated script is used as a function expression: the rules are appended as its JSON
  // argument, which calls it.
  add_script(manager, std::string(web_app_page_script) + "(" + rules.dump() + ");", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel, world);
  // The name after "::" must equal `channel`, or no message reaches the handler. The raw pointer
  // stays valid when the unique_ptr is moved.
  g_signal_connect(manager, "script-message-with-reply-received::casementWebApp", G_CALLBACK(on_script_message),
                   hooks.get());
  return hooks;
}

WebAppHooks::~WebAppHooks() {
  g_signal_handlers_disconnect_by_data(manager_.get(), this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager_.get(), channel, world);
}

gboolean WebAppHooks::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer data) {
  auto* self = static_cast<WebAppHooks*>(data);
  auto undefined = GRef<JSCValue>::adopt(jsc_value_new_undefined(jsc_value_get_context(value)));
  // Answered before any check, so the sender's promise settles even for a message that is then
  // dropped.
  webkit_script_message_reply_return_value(reply, undefined.get());
  if (!jsc_value_is_string(value)) return TRUE;
  glib::Text text(jsc_value_to_string(value));
  if (auto message = split(text.get())) self->on_message_(std::move(*message));
  return TRUE;
}

}  // namespace casement::linux_backend
