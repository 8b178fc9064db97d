#pragma once
// A platform back end for tests of the framework, its plug-ins and the
// applications on it: a loop on the calling thread, windows that record what
// they are asked to do, and a way to play a page's bridge messages into a
// window. It implements the core's seam, which its users therefore see.

#include "core/platform.hpp"

#include <casement/app.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace casement::testing {

class FakeWindow final : public detail::NativeWindow {
 public:
  explicit FakeWindow(detail::WindowSpec made) : spec(std::move(made)) {}
  void navigate(const std::string& url) override { actions.push_back("navigate " + url); }
  void hide() override { actions.push_back("hide"); }
  void show() override { actions.push_back("show"); }
  void unminimize() override { actions.push_back("unminimize"); }
  void set_focus() override { actions.push_back("set_focus"); }
  void close() override { actions.push_back("close"); }
  void send_to_page(const std::string& message) override { to_page.push_back(message); }

  detail::WindowSpec spec;
  std::vector<std::string> actions;
  std::vector<std::string> to_page;  // events for the page's listeners
};

// What the fake back end made, shared with the test (loop thread only).
struct FakeWorld {
  std::map<std::string, FakeWindow*> windows;  // by label; pointers die with the windows
  std::vector<std::string> answers;            // answers to page messages, in order
  std::thread::id loop_thread;

  // Plays a bridge message from the top document at `url` of window `label`,
  // whose origin the engine computed as `origin` (by default the URL's text
  // up to the path).
  void page_message(const std::string& label, std::string url, std::string body,
                    std::optional<std::string> origin = std::nullopt) {
    if (!origin) origin = url.substr(0, url.find('/', url.find("//") + 2));
    detail::PageRequest request{std::move(url), std::move(body),
                                [this](std::string answer) {
                                  if (std::this_thread::get_id() != loop_thread) answers.push_back("OFF LOOP");
                                  answers.push_back(std::move(answer));
                                },
                                std::move(*origin)};
    windows.at(label)->spec.on_page_message(std::move(request));
  }
};

class FakePlatform final : public detail::Platform {
 public:
  explicit FakePlatform(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {}

  Result<void> run(detail::PlatformHooks hooks) override {
    loop_thread_ = std::this_thread::get_id();
    world_->loop_thread = loop_thread_;
    hooks_ = std::move(hooks);
    if (hooks_.started) hooks_.started();
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        for (;;) {
          if (!queue_.empty() || quit_) break;
          if (timers_.empty()) {
            ready_.wait(lock);
          } else if (ready_.wait_until(lock, timers_.begin()->first) == std::cv_status::timeout) {
            queue_.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
          }
        }
        if (queue_.empty()) break;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
    return {};
  }

  // Timers still pending when the loop ends never run.
  void post_after(std::chrono::milliseconds delay, std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    timers_.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
    ready_.notify_all();
  }

  // Work posted after quit still runs when it is already queued; the loop
  // ends once the queue is empty.
  void quit() override {
    std::lock_guard lock(mutex_);
    quit_ = true;
    ready_.notify_all();
  }

  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    ready_.notify_all();
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == loop_thread_; }

  Result<std::unique_ptr<detail::NativeWindow>> create_window(detail::WindowSpec spec) override {
    auto window = std::make_unique<FakeWindow>(std::move(spec));
    world_->windows[window->spec.label] = window.get();
    return std::unique_ptr<detail::NativeWindow>(std::move(window));
  }

  std::string local_url(std::string_view path) const override { return "casement://localhost" + std::string(path); }

  // As a termination signal would.
  void terminate() {
    post([this] {
      if (hooks_.exit_requested) hooks_.exit_requested(0);
    });
  }

 private:
  std::shared_ptr<FakeWorld> world_;
  detail::PlatformHooks hooks_;
  std::thread::id loop_thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
  bool quit_ = false;
};

// A back end for Builder::backend that hands the test its platform.
inline Backend fake_backend(std::shared_ptr<FakeWorld> world, FakePlatform** made = nullptr) {
  return [world, made](const Context&) -> std::unique_ptr<detail::Platform> {
    auto platform = std::make_unique<FakePlatform>(world);
    if (made) *made = platform.get();
    return platform;
  };
}

}  // namespace casement::testing
