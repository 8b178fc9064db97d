// The GTK + WebKitGTK back end: a GtkApplication runs the loop; the first
// activation (or link hand-over) of the primary instance starts the app.

#include "core/platform.hpp"
#include "desktop/activation_token.hpp"
#include "desktop/background_portal.hpp"
#include "downloads/downloads.hpp"
#include "gobject.hpp"
#include "desktop/launch_links.hpp"
#include "web/local_scheme.hpp"
#include "web/software_gl.hpp"
#include "web/user_folders.hpp"
#include "web/web_sandbox.hpp"
#include "desktop/tray_item.hpp"
#include "window/web_notifications.hpp"
#include "window/web_window.hpp"

#include <casement/linux.hpp>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace casement::detail {

namespace {

using linux_backend::GRef;

class LinuxPlatform final : public Platform {
 public:
  explicit LinuxPlatform(const Context& context) : context_(context) {}

  Result<void> run(PlatformHooks hooks) override {
    linux_backend::make_user_folders_usable(context_.config.identifier);
    loop_thread_ = std::this_thread::get_id();
    hooks_ = std::move(hooks);
    application_ = GRef<GtkApplication>::adopt(
        linux_backend::new_application(context_.config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN));
    GApplication* application = G_APPLICATION(application_.get());
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(application, "open", G_CALLBACK(on_open), this);

    linux_backend::set_toolkit_up_without_gl();
    // Started before the GL driver's load: a new thread waits for the
    // dynamic loader, which that load holds throughout.
    sandbox_trial_ = std::make_unique<linux_backend::WebSandboxTrial>();
    // The primary instance sets the toolkit up while it registers.
    linux_backend::SoftwareGlWarmUp warm_up;
    GError* raw = nullptr;
    bool registered = g_application_register(application, nullptr, &raw);
    glib::Error error(raw);
    if (!registered) return Error{error ? error->message : "cannot register the application"};
    // A termination request ends the application as an exit with status 0 would.
    guint terminate = g_unix_signal_add(SIGTERM, on_terminate, this);
    // The command line carries the links of a launch through the system; a
    // launch that finds the application running hands them over and ends.
    auto arguments = hooks_.arguments;
    // Options are the program's own (test builds take some); GApplication
    // would refuse them. Only the program's name and the links go to it.
    if (!arguments.empty()) {
      arguments.erase(std::remove_if(arguments.begin() + 1, arguments.end(),
                                     [](const std::string& argument) { return argument.starts_with("-"); }),
                      arguments.end());
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int status = g_application_run(application, static_cast<int>(arguments.size()), argv.data());
    g_source_remove(terminate);
    // The toolkit's objects go here, on the loop thread, whoever lets go of
    // the platform last.
    local_scheme_.reset();
    sandbox_trial_.reset();
    links_handler_ = nullptr;
    application_ = {};
    if (status != 0) return Error{"the event loop ended with status " + std::to_string(status)};
    return {};
  }

  void quit() override {
    if (application_) g_application_quit(G_APPLICATION(application_.get()));
  }

  void post(std::function<void()> work) override {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(work)), forget_work);
  }

  void post_after(std::chrono::milliseconds delay, std::function<void()> work) override {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_once,
                       new std::function<void()>(std::move(work)), forget_work);
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == loop_thread_; }

  Result<std::unique_ptr<NativeWindow>> create_window(WindowSpec spec) override {
    if (!started_) return Error{"the event loop has not started"};
    std::unique_ptr<NativeWindow> window =
        linux_backend::WebWindow::create(application_.get(), std::move(spec), context_.default_window_icon);
    return window;
  }

  std::string local_url(std::string_view path) const override { return linux_backend::local_url(path); }

  std::vector<std::string> startup_links() const override { return startup_links_; }

  void on_links(std::function<void(std::vector<std::string>)> handler) override {
    links_handler_ = std::move(handler);
  }

  void request_autostart(std::vector<std::string> command_line, std::string reason) override {
    linux_backend::request_background_autostart(command_line, reason);
  }

  Result<std::unique_ptr<NativeTray>> create_tray(TraySpec spec) override {
    auto item = linux_backend::StatusNotifierItem::create(std::move(spec));
    if (!item) return item.error();
    return std::unique_ptr<NativeTray>(std::move(item).value());
  }

 private:
  // The primary instance starts once; later activations are left alone.
  void start() {
    if (started_) return;
    started_ = true;
    g_application_hold(G_APPLICATION(application_.get()));
    sandbox_trial_->enable_web_sandbox();
    local_scheme_ = std::make_unique<linux_backend::LocalScheme>(
        context_.assets, detail::local_response_headers(context_.config, detail::development_build));
    linux_backend::handle_downloads({context_.config.product_name, context_.config.identifier + ".desktop"});
    linux_backend::set_web_notice_sender(
        {context_.config.product_name, context_.config.identifier, context_.config.identifier});
    if (hooks_.started) hooks_.started();
  }

  // The work of post and post_after: the source owns it and deletes it.
  static gboolean run_once(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  }
  static void forget_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

  static gboolean on_terminate(gpointer self) {
    auto& hooks = static_cast<LinuxPlatform*>(self)->hooks_;
    if (hooks.exit_requested) hooks.exit_requested(0);
    return G_SOURCE_CONTINUE;
  }

  // A later launch without links asks for the application again.
  static void on_activate(GApplication*, gpointer data) {
    auto* self = static_cast<LinuxPlatform*>(data);
    if (self->started_ && self->hooks_.reopened) self->hooks_.reopened();
    self->start();
  }
  // The links of the launch that started the primary instance, then those
  // of later launches.
  static void on_open(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
    auto* self = static_cast<LinuxPlatform*>(data);
    auto links = linux_backend::file_uris(files, count);
    if (!self->started_) {
      self->startup_links_ = std::move(links);
      self->start();
    } else if (self->links_handler_) {
      self->links_handler_(std::move(links));
    }
  }

  const Context& context_;
  PlatformHooks hooks_;
  GRef<GtkApplication> application_;
  std::unique_ptr<linux_backend::WebSandboxTrial> sandbox_trial_;
  std::unique_ptr<linux_backend::LocalScheme> local_scheme_;
  std::thread::id loop_thread_;
  bool started_ = false;
  std::vector<std::string> startup_links_;
  std::function<void(std::vector<std::string>)> links_handler_;
};

}  // namespace

}  // namespace casement::detail

namespace casement {

Backend linux_platform() {
  return [](const Context& context) -> std::unique_ptr<detail::Platform> {
    return std::make_unique<detail::LinuxPlatform>(context);
  };
}

}  // namespace casement
