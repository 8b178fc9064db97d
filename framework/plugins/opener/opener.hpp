#pragma once
// The opener: URLs and paths handed to the system's default handler.

#include <casement/plugin.hpp>

#include <memory>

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

}  // namespace casement::opener
