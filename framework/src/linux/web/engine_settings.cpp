#include "web/engine_settings.hpp"

#include <filesystem>
#include <string_view>

#include <unistd.h>

namespace casement::linux_backend {

bool usable_gpu() {
  static const bool usable = [] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
      const auto name = entry.path().filename().string();
      if (std::string_view(name).starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0) {
        return true;
      }
    }
    return false;
  }();
  return usable;
}

namespace {

void draw_for_machine(WebKitWebView* view) {
  if (usable_gpu()) return;
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // An application setting: it outranks the desktop's and reaches the web
  // process, which draws the page's scroll bars.
  g_object_set(gtk_widget_get_settings(GTK_WIDGET(view)), "gtk-overlay-scrolling", FALSE, nullptr);
}

// The engine starts a view's web process at its first load. A script run in
// the view's initial empty document starts it now instead; the first load
// then finds it ready and stays in it.
void start_web_process(WebKitWebView* view) {
  webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void apply_engine_settings(WebKitWebView* view) {
  draw_for_machine(view);
  start_web_process(view);
}

}  // namespace casement::linux_backend
