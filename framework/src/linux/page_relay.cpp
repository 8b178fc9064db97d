#include "page_relay.hpp"

#include "page_relay_script.hpp"  // generated from page_relay.js

#include <nlohmann/json.hpp>

namespace casement::linux_backend {
namespace {

constexpr const char* world = "casement";
constexpr const char* channel = "casement";

// The relay's message: the document's origin, a line feed, its address, a
// line feed, the call's text.
detail::PageRequest split_message(const std::string& text) {
  detail::PageRequest request;
  std::size_t origin_end = text.find('\n');
  if (origin_end == std::string::npos) return request;
  request.origin = text.substr(0, origin_end);
  std::size_t url_end = text.find('\n', origin_end + 1);
  request.url = text.substr(origin_end + 1, url_end == std::string::npos ? url_end : url_end - origin_end - 1);
  if (url_end != std::string::npos) request.body = text.substr(url_end + 1);
  return request;
}

}  // namespace

std::shared_ptr<PageRelay> PageRelay::attach(WebKitUserContentManager* manager,
                                             std::function<void(detail::PageRequest)> on_request,
                                             std::function<void()> on_document_gone) {
  std::shared_ptr<PageRelay> relay(new PageRelay());
  relay->manager_ = GRef<WebKitUserContentManager>::retain(manager);
  relay->on_request_ = std::move(on_request);
  relay->on_document_gone_ = std::move(on_document_gone);

  std::string source(page_relay_script);
  UserScript script(webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr,
                                                     nullptr));
  webkit_user_content_manager_add_script(manager, script.get());

  webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel, world);
  g_signal_connect(manager, "script-message-with-reply-received::casement", G_CALLBACK(on_message), relay.get());
  return relay;
}

PageRelay::~PageRelay() {
  g_signal_handlers_disconnect_by_data(manager_.get(), this);
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager_.get(), channel, world);
}

void PageRelay::watch(WebKitWebView* view) {
  view_ = view;
  // The relay forgets a document's listeners and the answers it owes when
  // the main frame commits another document. A page the engine kept in its
  // back/forward cache would come back with its side of both and nobody on
  // this side: the view keeps no such pages, and a page reached through
  // history is loaded anew, with a bridge of its own.
  webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view), FALSE);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

void PageRelay::send(const std::string& message) {
  if (!view_) return;
  std::string script = "casementDeliver(" + nlohmann::json(message).dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), world, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean PageRelay::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self) {
  static_cast<PageRelay*>(self)->receive(value, reply);
  return TRUE;
}

void PageRelay::receive(JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "malformed message: not text");
    return;
  }
  glib::Text text(jsc_value_to_string(value));

  std::uint64_t number = next_number_++;
  pending_.emplace(number, Pending{ScriptReply(webkit_script_message_reply_ref(reply)),
                                   GRef<JSCContext>::retain(jsc_value_get_context(value))});
  detail::PageRequest request = split_message(text.get());
  request.answer = [weak = weak_from_this(), number](std::string answer) {
    if (auto relay = weak.lock()) relay->answer(number, answer);
  };
  on_request_(std::move(request));
}

void PageRelay::answer(std::uint64_t number, const std::string& text) {
  auto found = pending_.find(number);
  if (found == pending_.end()) return;  // its document has gone
  Pending pending = std::move(found->second);
  pending_.erase(found);
  auto value = GRef<JSCValue>::adopt(jsc_value_new_string(pending.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

// Answers still owed to the old document are dropped with it.
void PageRelay::document_gone() {
  std::exchange(pending_, {}).clear();
  if (on_document_gone_) on_document_gone_();
}

void PageRelay::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageRelay*>(self)->document_gone();
}

void PageRelay::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  static_cast<PageRelay*>(self)->document_gone();
}

}  // namespace casement::linux_backend
