#include "web/web_context.hpp"

#include "gobject.hpp"

namespace casement::linux_backend {

namespace {

// Long enough that a window hidden all day costs next to nothing; short
// enough that a page which keeps growing is still reined in within minutes.
constexpr double memory_poll_seconds = 300.0;

using MemorySettings = glib::Adopted<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

WebKitWebContext* make_context() {
  MemorySettings memory(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), memory_poll_seconds);
  return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory.get(), nullptr));
}

}  // namespace

WebKitWebContext* web_context() {
  // Held until the process ends, as the engine holds its default one: views
  // and the engine's own callbacks may reach it to the very end.
  static WebKitWebContext* const context = make_context();
  return context;
}

}  // namespace casement::linux_backend
