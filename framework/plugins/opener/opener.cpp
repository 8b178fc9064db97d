#include "opener.hpp"

#include "click_links_script.hpp"  // generated from click_links.js
#include "handoff_rate.hpp"
#include "reveal_path.hpp"
#include "system_opener.hpp"
#include "url_scope.hpp"

#include <casement/app.hpp>
#include <casement/args.hpp>
#include <casement/command_table.hpp>
#include <casement/downloads.hpp>
#include <casement/url/percent_encode.hpp>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace casement::opener {

namespace {

using nlohmann::json;

// Page requests name no program: only the default handler opens anything.
bool names_a_program(const CommandCall& call) {
  auto with = call.args.find("with");
  return with != call.args.end() && !with->is_null();
}

std::string file_uri(const std::filesystem::path& folder) {
  return "file://" + url::percent_encode(folder.string(), url::Keep::unreserved_and_slash);
}

void open(const AppHandle& app, std::string url, Responder responder) {
  open_url(app, std::move(url), [responder](Result<void> outcome) mutable { responder.settle(outcome); });
}

void open_page_url(AppHandle& app, CommandCall& call) {
  auto url = ArgReader(call.name, call.args).required_text("url");
  if (!url) return call.responder.reject(url.error().message);
  if (names_a_program(call)) return call.responder.reject("open_url: opening with a named program is not allowed");
  if (!page_may_open(url.value())) return call.responder.reject("Not allowed to open url " + url.value());
  open(app, std::move(url).value(), call.responder);
}

// One reveal at a time: a hung one holds one thread. Shared with the thread
// of a reveal, which may outlive the plug-in.
std::shared_ptr<std::atomic<bool>> revealing() {
  static const auto busy = std::make_shared<std::atomic<bool>>(false);
  return busy;
}

// Opens the folder that holds the item, an item inside the Downloads folder.
// Finding it touches the disk, which can hang (a network mount that is gone),
// so it runs on a thread of its own, never on the loop, the worker pool
// (their tasks are waited for at exit) or the exit.
void reveal(AppHandle& app, CommandCall& call) {
  auto path = ArgReader(call.name, call.args).required_text("path");
  if (!path) return call.responder.reject(path.error().message);
  auto busy = revealing();
  if (busy->exchange(true)) return call.responder.reject("reveal_item_in_dir: another item is still being revealed");
  std::thread([weak = app.downgrade(), busy, item = std::move(path).value(), responder = call.responder]() mutable {
    auto folder = folder_to_reveal(item, downloads::user_download_folder());
    busy->store(false);
    if (!folder) return responder.reject(folder.error().message);
    auto alive = weak.lock();
    if (!alive) return responder.reject("the application has ended");
    open(*alive, file_uri(folder.value()), std::move(responder));
  }).detach();
}

using Command = void (*)(AppHandle&, CommandCall&);

// Pages never open paths with this plug-in: "open_path" is named, not provided.
constexpr std::array<NamedCommand<Command>, 3> commands = {{
    {"open_url", open_page_url},
    {"open_path", nullptr},
    {"reveal_item_in_dir", reveal},
}};

class OpenerPlugin final : public Plugin {
 public:
  explicit OpenerPlugin(bool open_links_on_click) : open_links_on_click_(open_links_on_click) {}
  // Released on the loop thread at the end of a run: a launch that began
  // after the exit hooks ends here.
  ~OpenerPlugin() override { end_launches(); }

  std::string_view name() const override { return "opener"; }
  std::vector<std::string_view> commands() const override { return command_names(opener::commands); }
  std::vector<PermissionSet> permission_sets() const override {
    return {{"default", {"open_url", "reveal_item_in_dir"}}};
  }

  std::string_view page_script() const override { return open_links_on_click_ ? click_links_script : ""; }

  bool handle(AppHandle& app, CommandCall& call) override { return dispatch(opener::commands, app, call); }

  // Launches still waiting for the system end with the run, not with the
  // system's answer, which may never come once the loop has stopped.
  void on_exit(AppHandle&) override { end_launches(); }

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

void open_url(const AppHandle& app, std::string url, OpenDone done) {
  auto finish = [done = std::move(done)](Result<void> outcome) {
    if (done) done(std::move(outcome));
  };
  if (url.find('\0') != std::string::npos) return finish(Error{"the URL holds a NUL character"});
  static HandoffRate rate;
  if (!rate.allow(HandoffRate::Clock::now())) {
    return finish(Error{"refused: " + std::to_string(max_handoffs_a_minute) +
                        " URLs were handed to the system within the last minute"});
  }
  AppHandle(app).run_on_loop([url = std::move(url), finish = std::move(finish)]() mutable {
    launch_default_handler(url, std::move(finish));
  });
}

}  // namespace casement::opener
