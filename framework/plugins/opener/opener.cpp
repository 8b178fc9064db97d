#include "opener.hpp"

#include "click_links_script.hpp"  // generated from click_links.js
#include "reveal_path.hpp"
#include "system_opener.hpp"
#include "url_scope.hpp"

#include "../named_plugin.hpp"

#include "../../src/core/app_state.hpp"

#include <casement/app.hpp>

#include <atomic>
#include <filesystem>
#include <thread>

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

  // Opens the folder that holds the item. Finding it touches the disk, which
  // can hang (a network mount that is gone), so it runs on a thread of its
  // own, never on the loop, the worker pool (their tasks are waited for at
  // exit) or the exit. One reveal at a time: a hung one holds one thread.
  void reveal(CommandCall& call) {
    auto path = string_arg(call, "path");
    if (!path) return call.responder.reject(path.error().message);
    if (revealing_->exchange(true)) {
      return call.responder.reject("reveal_item_in_dir: another item is still being revealed");
    }
    std::thread([this_app = app_, busy = revealing_, item = std::move(path).value(),
                 responder = call.responder]() mutable {
      auto folder = folder_to_reveal(item, downloads_folder());
      busy->store(false);
      if (!folder) return responder.reject(folder.error().message);
      open(this_app, file_uri(folder.value()), std::move(responder));
    }).detach();
  }

  void open(std::string url, Responder responder) { open(app_, std::move(url), std::move(responder)); }

  static void open(const std::weak_ptr<detail::AppState>& app, std::string url, Responder responder) {
    auto state = app.lock();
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
  // Shared with the thread of a reveal, which may outlive the plug-in.
  std::shared_ptr<std::atomic<bool>> revealing_ = std::make_shared<std::atomic<bool>>(false);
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
