#pragma once
// The bridge between a web view's top document and the core: a script
// message handler registered only in an isolated script world, and the relay
// script injected into that world (top frame only, at document start).
//
// Who may call: only the relay, so only the top frame. Page scripts run in
// the page's own world, where the handler does not exist; frames get no
// relay at all. The relay stamps each request with the address of the
// document it runs in, which page scripts cannot change from their world:
// the core classifies the caller from that, never from the message.

#include "../core/platform.hpp"
#include "gobject.hpp"
#include "webkit_records.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace casement::linux_backend {

class PageRelay : public std::enable_shared_from_this<PageRelay> {
 public:
  // Adds the relay to `manager` before the web view's own scripts.
  static std::shared_ptr<PageRelay> attach(WebKitUserContentManager* manager,
                                           std::function<void(detail::PageRequest)> on_request,
                                           std::function<void()> on_document_gone);
  ~PageRelay();

  // Watches `view` for the top document's replacement and its process's end.
  void watch(WebKitWebView* view);

  // Hands a message to the relay of the top document (loop thread).
  void send(const std::string& message);

 private:
  struct Pending {
    ScriptReply reply;
    GRef<JSCContext> context;
  };

  PageRelay() = default;
  void receive(JSCValue* value, WebKitScriptMessageReply* reply);
  void answer(std::uint64_t number, const std::string& text);
  void document_gone();

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  GRef<WebKitUserContentManager> manager_;
  WebKitWebView* view_ = nullptr;  // not owned: the window owns it and drops the relay first
  std::function<void(detail::PageRequest)> on_request_;
  std::function<void()> on_document_gone_;
  std::map<std::uint64_t, Pending> pending_;  // answers not given yet, by number
  std::uint64_t next_number_ = 1;
};

}  // namespace casement::linux_backend
