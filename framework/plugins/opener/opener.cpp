#include "opener.hpp"

#include "click_links_script.hpp"  // generated from click_links.js
#include "system_opener.hpp"
#include "url_scope.hpp"

#include "../named_plugin.hpp"

#include "../../src/core/app_state.hpp"

#include <casement/app.hpp>

#include <filesystem>

namespace casement::opener {

namespace {

using nlohmann::json;

void answer(Responder responder, Result<void> outcome) {
  if (outcome) {
    responder.resolve(nullptr);
  } else {
    responder.reject(outcome.error().message);
  }
}

// A string argument, or an error naming it.
Result<std::string> string_arg(const CommandCall& call, const char* name) {
  auto found = call.args.find(name);
  if (found == call.args.end() || !found->is_string()) {
    return Error{call.name + ": " + name + " must be a string"};
  }
  return found->get<std::string>();
}

// Page requests name no program: only the default handler opens anything.
bool names_a_program(const CommandCall& call) {
  auto with = call.args.find("with");
  return with != call.args.end() && !with->is_null();
}

class OpenerPlugin final : public plugins::NamedPlugin {
 public:
  explicit OpenerPlugin(bool open_links_on_click)
      : NamedPlugin("opener"), open_links_on_click_(open_links_on_click) {}

  std::string_view page_script() const override { return open_links_on_click_ ? click_links_script : ""; }

  void initialize(AppHandle& app) override { app_ = app.state().shared_from_this(); }

  bool handle(CommandCall& call) override {
    if (call.name == "open_url") {
      open_page_url(call);
    } else if (call.name == "reveal_item_in_dir") {
      reveal(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  void open_page_url(CommandCall& call) {
    auto url = string_arg(call, "url");
    if (!url) return call.responder.reject(url.error().message);
    if (names_a_program(call)) return call.responder.reject("open_url: opening with a named program is not allowed");
    if (!page_may_open(url.value())) return call.responder.reject("Not allowed to open url " + url.value());
    open(std::move(url).value(), call.responder);
  }

  // Opens the folder that holds the item.
  void reveal(CommandCall& call) {
    auto path = string_arg(call, "path");
    if (!path) return call.responder.reject(path.error().message);
    std::filesystem::path item(path.value());
    if (!item.is_absolute()) return call.responder.reject("reveal_item_in_dir: path must be absolute");
    std::error_code error;
    if (!std::filesystem::exists(item, error)) {
      return call.responder.reject("reveal_item_in_dir: no such file or folder: " + path.value());
    }
    open(file_uri(item.lexically_normal().parent_path()), call.responder);
  }

  void open(std::string url, Responder responder) {
    auto state = app_.lock();
    if (!state) return responder.reject("the application has ended");
    open_url(AppHandle(state), std::move(url), [responder](Result<void> outcome) { answer(responder, outcome); });
  }

  static std::string file_uri(const std::filesystem::path& folder) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : folder.string()) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                   c == '-' || c == '.' || c == '_' || c == '~';
      if (plain) {
        uri += static_cast<char>(c);
      } else {
        uri += '%';
        uri += hex[c >> 4];
        uri += hex[c & 0xF];
      }
    }
    return uri;
  }

  bool open_links_on_click_;
  std::weak_ptr<detail::AppState> app_;
};

}  // namespace

Builder& Builder::open_js_links_on_click(bool on) {
  open_links_on_click_ = on;
  return *this;
}

std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<OpenerPlugin>(open_links_on_click_); }

std::unique_ptr<Plugin> init() { return Builder().build(); }

void open_url(const AppHandle& app, std::string url, OpenDone done) {
  auto finish = [done = std::move(done)](Result<void> outcome) {
    if (done) done(std::move(outcome));
  };
  if (url.find('\0') != std::string::npos) return finish(Error{"the URL holds a NUL character"});
  AppHandle(app).run_on_loop([url = std::move(url), finish = std::move(finish)]() mutable {
    launch_default_handler(url, std::move(finish));
  });
}

}  // namespace casement::opener
