#pragma once
// The opener: URLs and paths handed to the system's default handler.

#include <casement/plugin.hpp>
#include <casement/result.hpp>

#include <functional>
#include <memory>
#include <string>

namespace casement {
class AppHandle;
}

namespace casement::opener {

class Builder {
 public:
  // Also open links that the user clicks in a page with target "_blank" or
  // with control or shift held.
  Builder& open_js_links_on_click(bool on);
  std::unique_ptr<Plugin> build() const;

 private:
  bool open_links_on_click_ = false;
};

std::unique_ptr<Plugin> init();

using OpenDone = std::function<void(Result<void>)>;

// Native code's request: opens `url` exactly as given with the system's
// default handler for its scheme, without the page scope. Returns at once;
// `done` (optional) gets the outcome later, on any thread.
void open_url(const AppHandle& app, std::string url, OpenDone done = {});

}  // namespace casement::opener
