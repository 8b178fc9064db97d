// The system's default handlers, through GIO.

#include "../../plugins/opener/system_opener.hpp"

#include <gio/gio.h>

#include <memory>

namespace casement::opener {

// Starts the launch and returns; the outcome reaches `done` later, through GIO's callback.
void launch_default_handler(const std::string& uri, std::function<void(Result<void>)> done) {
  using Done = std::function<void(Result<void>)>;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the heap copy made below, so it is freed on both paths.
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*finish)({});
          return;
        }
        // The message is copied before the error that owns it is cleared.
        Error failure{error ? error->message : "the URL could not be opened"};
        g_clear_error(&error);
        (*finish)(std::move(failure));
      },
      new Done(std::move(done)));
}

}  // namespace casement::opener
