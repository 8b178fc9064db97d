#include "opener.hpp"

#include "../named_plugin.hpp"

namespace casement::opener {

namespace {

class OpenerPlugin final : public plugins::NamedPlugin {
 public:
  explicit OpenerPlugin(bool open_links_on_click)
      : NamedPlugin("opener"), open_links_on_click_(open_links_on_click) {}

  bool opens_links_on_click() const { return open_links_on_click_; }

 private:
  bool open_links_on_click_;
};

}  // namespace

Builder& Builder::open_js_links_on_click(bool on) {
  open_links_on_click_ = on;
  return *this;
}

std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<OpenerPlugin>(open_links_on_click_); }

std::unique_ptr<Plugin> init() { return Builder().build(); }

}  // namespace casement::opener

namespace casement::opener {

// Placeholder until the back end's opener lands.
void open_url(const AppHandle&, std::string, OpenDone done) {
  if (done) done(Error{"Operation not supported"});
}

}  // namespace casement::opener
