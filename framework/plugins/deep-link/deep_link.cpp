#include "deep_link.hpp"

#include "../named_plugin.hpp"

#include "../../src/core/app_state.hpp"

#include <casement/app.hpp>

#include <mutex>

namespace casement::deep_link {

namespace {

// Every link parsed, or nothing when one of them cannot be read.
std::optional<std::vector<url::Url>> parse_links(const std::vector<std::string>& texts) {
  std::vector<url::Url> links;
  for (const auto& text : texts) {
    auto parsed = url::Url::try_parse(text);
    if (!parsed) return std::nullopt;
    links.push_back(std::move(*parsed));
  }
  return links;
}

class DeepLinkPlugin final : public plugins::NamedPlugin {
 public:
  DeepLinkPlugin() : NamedPlugin("deep-link") {}

  void initialize(AppHandle& app) override {
    app_ = app.state().shared_from_this();
    app.state().platform->on_links([this](std::vector<std::string> links) { deliver(links); });
  }

  // The start-up links as text, or null.
  bool handle(CommandCall& call) override {
    if (call.name != "get_current") return false;
    auto state = app_.lock();
    auto links = state ? state->platform->startup_links() : std::vector<std::string>{};
    if (links.empty()) {
      call.responder.resolve(nullptr);
    } else {
      call.responder.resolve(links);
    }
    return true;
  }

  void on_exit(AppHandle& app) override {
    app.state().platform->on_links(nullptr);
    std::lock_guard lock(mutex_);
    handlers_.clear();  // they may hold the application
  }

  void add_handler(OpenUrlHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
  }

 private:
  void deliver(const std::vector<std::string>& texts) {
    auto links = parse_links(texts);
    if (!links) return;
    std::vector<OpenUrlHandler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (auto& handler : handlers) handler(*links);
  }

  std::mutex mutex_;
  std::vector<OpenUrlHandler> handlers_;
  std::weak_ptr<detail::AppState> app_;
};

DeepLinkPlugin* find_plugin(const AppHandle& app) {
  for (auto& plugin : app.state().plugins) {
    if (auto* deep_link = dynamic_cast<DeepLinkPlugin*>(plugin.get())) return deep_link;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<DeepLinkPlugin>(); }

void on_open_url(const AppHandle& app, OpenUrlHandler handler) {
  if (auto* plugin = find_plugin(app)) plugin->add_handler(std::move(handler));
}

Result<std::optional<std::vector<url::Url>>> get_current(const AppHandle& app) {
  auto texts = app.state().platform->startup_links();
  if (texts.empty()) return std::optional<std::vector<url::Url>>{};
  auto links = parse_links(texts);
  if (!links) return Error{"a start-up link is not a URL"};
  return std::optional<std::vector<url::Url>>{std::move(*links)};
}

}  // namespace casement::deep_link
