#pragma once
// The web's installed-app calls in every frame of a web view (see
// web_app_page.js): the page-world script that provides them, and the relay
// in an isolated world that carries each call to native code.
//
// Who may call: any frame's document; each message carries that document's
// origin and whether it is the top one, as the relay's world read them from
// the engine, never from the page. The receiver decides from those.

#include "gobject.hpp"

#include <casement/window_extras.hpp>

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace casement::linux_backend {

struct WebAppMessage {
  std::string origin;  // as the engine computed it: "null" when opaque
  bool top = false;    // from the top document
  std::string url;     // the document's address
  std::string call;    // the call's JSON text, as the page made it
};

class WebAppHooks {
 public:
  static std::unique_ptr<WebAppHooks> attach(WebKitUserContentManager* manager, const WebAppSettings& settings,
                                             std::function<void(WebAppMessage)> on_message);
  ~WebAppHooks();
  WebAppHooks(const WebAppHooks&) = delete;
  WebAppHooks& operator=(const WebAppHooks&) = delete;

 private:
  WebAppHooks() = default;
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);

  GRef<WebKitUserContentManager> manager_;
  std::function<void(WebAppMessage)> on_message_;
};

}  // namespace casement::linux_backend
