#include "notification.hpp"

#include "delivery.hpp"

#include "../named_plugin.hpp"

#include <casement/app.hpp>
#include <casement/async_runtime.hpp>

namespace casement::notification {

namespace {

using nlohmann::json;

// The notification in a "notify" call: {options: {title, body}}, or the
// title and body given directly. The title is required, the body optional.
Result<Notification> read_notification(const json& args) {
  const json& options = args.contains("options") ? args["options"] : args;
  if (!options.is_object()) return Error{"notify: options must be an object"};
  Notification notification;
  auto title = options.find("title");
  if (title == options.end() || !title->is_string()) return Error{"notify: title must be a string"};
  notification.title = title->get<std::string>();
  auto body = options.find("body");
  if (body != options.end() && !body->is_null()) {
    if (!body->is_string()) return Error{"notify: body must be a string"};
    notification.body = body->get<std::string>();
  }
  return notification;
}

class NotificationPlugin final : public plugins::NamedPlugin {
 public:
  NotificationPlugin() : NamedPlugin("notification") {}

  void initialize(AppHandle& app) override { app_name_ = app.context().config.product_name; }

  bool handle(CommandCall& call) override {
    const std::string& name = call.name;
    auto& responder = call.responder;
    // This system asks no permission to show notifications.
    if (name == "permission_state" || name == "request_permission") {
      responder.resolve("granted");
    } else if (name == "is_permission_granted") {
      responder.resolve(true);
    } else if (name == "notify") {
      notify(call);
    } else if (name == "get_pending" || name == "list_channels") {
      responder.resolve(json::array());  // nothing is ever scheduled; channels do not exist here
    } else if (name == "cancel" || name == "cancel_all") {
      responder.resolve(nullptr);  // nothing scheduled, nothing to cancel
    } else if (name == "register_action_types" || name == "register_listener" || name == "remove_listener" ||
               name == "get_active" || name == "remove_active" || name == "create_channel" ||
               name == "delete_channel" || name == "batch") {
      responder.reject("notification " + name + " is not available on this platform");
    } else {
      return false;
    }
    return true;
  }

 private:
  // The system may take seconds to answer; the page's answer comes from a
  // worker thread, never the caller's.
  void notify(CommandCall& call) {
    auto notification = read_notification(call.args);
    if (!notification) return call.responder.reject(notification.error().message);
    spawn([app_name = app_name_, notification = std::move(notification).value(),
           responder = call.responder]() mutable {
      auto shown = system_delivery().send(app_name, std::move(notification));
      if (shown) {
        responder.resolve(nullptr);
      } else {
        responder.reject(shown.error().message);
      }
    });
  }

  std::string app_name_;
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<NotificationPlugin>(); }

Result<void> show(const AppHandle& app, const Notification& notification) {
  return system_delivery().send(app.context().config.product_name, notification);
}

}  // namespace casement::notification
