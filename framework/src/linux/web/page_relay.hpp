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

#include "core/platform.hpp"
#include "gobject.hpp"
#include "web/webkit_records.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // Called with the origin of the top document and the address, when the
  // relay tells of a click on one of that document's own links with a
  // download name and a data: address: the download follows.
  using DownloadAnnounced = std::function<void(const std::string& origin, const std::string& address)>;
  void on_download_announced(DownloadAnnounced handler) { on_download_announced_ = std::move(handler); }

 private:
  // A message's reply, kept until its answers are ready.
  struct HeldReply {
    ScriptReply reply;
    GRef<JSCContext> context;
  };

  PageRelay() = default;
  void receive(JSCValue* value, WebKitScriptMessageReply* reply);
  void hand_on(const std::string& text, HeldReply held);
  void wait_for_answers(HeldReply held);
  void keep_or_give(HeldReply held, std::vector<std::string> answers);
  void answer(std::uint64_t document, std::string text);
  void give(HeldReply held, const std::vector<std::string>& answers) const;
  void document_gone();

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  GRef<WebKitUserContentManager> manager_;
  WebKitWebView* view_ = nullptr;  // not owned: the window owns it and drops the relay first
  std::function<void(detail::PageRequest)> on_request_;
  std::function<void()> on_document_gone_;
  DownloadAnnounced on_download_announced_;
  // Answers carry the number of the document that asked; those of an
  // earlier document are dropped.
  std::uint64_t document_ = 0;
  std::size_t owed_ = 0;                            // calls of this document not answered yet
  std::vector<std::string> ready_;                  // answers not delivered yet
  std::vector<std::string>* gathering_ = nullptr;   // the answers of the message being handled
  std::deque<HeldReply> waiting_;                   // replies kept until an answer is ready
};

}  // namespace casement::linux_backend
