#include "web/web_context.hpp"

#include "gobject.hpp"
#include "web/session_cookies.hpp"
#include "web/website_data.hpp"

namespace casement::linux_backend {

namespace {

// Long enough that a window hidden all day costs next to nothing; short
// enough that a page which keeps growing is still reined in within minutes.
constexpr double memory_poll_seconds = 300.0;

using MemorySettings = glib::Adopted<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

const WebsiteDataFolders& folders() {
  static const WebsiteDataFolders made = website_data_folders();
  return made;
}

WebKitWebContext* make_context() {
  MemorySettings memory(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), memory_poll_seconds);
  auto data = GRef<WebKitWebsiteDataManager>::adopt(new_website_data_manager(folders()));
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory.get(),
                                                  "website-data-manager", data.get(), nullptr));
  if (data) keep_cookies(webkit_web_context_get_cookie_manager(context), folders());
  return context;
}

}  // namespace

WebKitWebContext* web_context() {
  // Held until the process ends, as the engine holds its default one: views
  // and the engine's own callbacks may reach it to the very end.
  static WebKitWebContext* const context = make_context();
  return context;
}

void keep_session_cookies_of(std::vector<std::string> hosts) {
  if (folders().data.empty()) return;
  keep_session_cookies(webkit_web_context_get_cookie_manager(web_context()), folders().data, std::move(hosts));
}

}  // namespace casement::linux_backend
