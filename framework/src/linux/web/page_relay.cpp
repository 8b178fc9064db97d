#include "web/page_relay.hpp"

#include "core/relay_message.hpp"
#include "page_relay_script.hpp"  // generated from page_relay.js

#include <nlohmann/json.hpp>

#include <utility>

namespace casement::linux_backend {
namespace {

constexpr const char* world = "casement";
constexpr const char* channel = "casement";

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
  HeldReply held{ScriptReply(webkit_script_message_reply_ref(reply)),
                 GRef<JSCContext>::retain(jsc_value_get_context(value))};
  if (*text.get() == '\0') {
    wait_for_answers(std::move(held));
  } else {
    hand_on(text.get(), std::move(held));
  }
}

// Every call of the message goes to the router; the answers given meanwhile
// go back on its reply, with those that were ready before.
void PageRelay::hand_on(const std::string& text, HeldReply held) {
  auto message = detail::read_relay_message(text);
  if (!message) {
    webkit_script_message_reply_return_error_message(held.reply.get(), "malformed message: not a relay message");
    return;
  }
  if (!message->download.empty()) {
    if (on_download_announced_) on_download_announced_(message->origin, message->download);
    give(std::move(held), {});
    return;
  }
  std::vector<std::string> answers = std::exchange(ready_, {});
  std::vector<std::string>* outer = std::exchange(gathering_, &answers);
  std::weak_ptr<PageRelay> weak = weak_from_this();
  const std::uint64_t document = document_;
  for (auto& call : message->calls) {
    ++owed_;
    detail::PageRequest request{message->url, std::move(call), nullptr, message->origin};
    request.answer = [weak, document](std::string answer) {
      if (auto relay = weak.lock()) relay->answer(document, std::move(answer));
    };
    on_request_(std::move(request));
    // A handler may have closed the window, or let another document in.
    if (weak.expired()) return;
    if (document != document_) break;
  }
  gathering_ = document == document_ ? outer : nullptr;
  keep_or_give(std::move(held), std::move(answers));
}

// The empty message, sent while answers are owed.
void PageRelay::wait_for_answers(HeldReply held) { keep_or_give(std::move(held), std::exchange(ready_, {})); }

// A reply with no answer to carry waits for the next one while any is owed.
void PageRelay::keep_or_give(HeldReply held, std::vector<std::string> answers) {
  if (answers.empty() && owed_ > 0) {
    waiting_.push_back(std::move(held));
  } else {
    give(std::move(held), answers);
  }
}

void PageRelay::answer(std::uint64_t document, std::string text) {
  if (document != document_) return;  // its document has gone
  if (owed_ > 0) --owed_;
  if (gathering_) {
    gathering_->push_back(std::move(text));
    return;
  }
  ready_.push_back(std::move(text));
  if (waiting_.empty()) return;
  HeldReply first = std::move(waiting_.front());
  waiting_.pop_front();
  give(std::move(first), std::exchange(ready_, {}));
  // With nothing owed any more, the other replies kept have nothing to wait for.
  while (owed_ == 0 && !waiting_.empty()) {
    HeldReply next = std::move(waiting_.front());
    waiting_.pop_front();
    give(std::move(next), {});
  }
}

void PageRelay::give(HeldReply held, const std::vector<std::string>& answers) const {
  std::string text = detail::relay_reply(owed_ > 0, answers);
  auto value = GRef<JSCValue>::adopt(jsc_value_new_string(held.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(held.reply.get(), value.get());
}

// Answers still owed to the old document are dropped with it.
void PageRelay::document_gone() {
  ++document_;
  owed_ = 0;
  ready_.clear();
  gathering_ = nullptr;
  waiting_.clear();
  if (on_document_gone_) on_document_gone_();
}

void PageRelay::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageRelay*>(self)->document_gone();
}

void PageRelay::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  static_cast<PageRelay*>(self)->document_gone();
}

}  // namespace casement::linux_backend
