// The system's default handlers, through GIO.

#include "../system_opener.hpp"

#include <casement/linux/gobject.hpp>

#include <gio/gio.h>

#include <memory>

namespace casement::opener {

void launch_default_handler(const std::string& uri, std::function<void(Result<void>)> done) {
  using Done = std::function<void(Result<void>)>;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* raw = nullptr;
        bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
        glib::Error error(raw);
        if (launched) {
          (*finish)({});
          return;
        }
        (*finish)(Error{error ? error->message : "the URL could not be opened"});
      },
      new Done(std::move(done)));
}

}  // namespace casement::opener
