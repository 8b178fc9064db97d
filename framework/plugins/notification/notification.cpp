#include "notification.hpp"

#include "delivery.hpp"

#include <casement/app.hpp>
#include <casement/args.hpp>
#include <casement/async_runtime.hpp>
#include <casement/command_table.hpp>

#include <array>

namespace casement::notification {

namespace {

using nlohmann::json;

// The notification in a "notify" call: {options: {title, body}}, or the
// title and body given directly. The title is required, the body optional.
Result<Notification> read_notification(const CommandCall& call) {
  bool wrapped = call.args.is_object() && call.args.contains("options");
  const json& options = wrapped ? call.args["options"] : call.args;
  ArgReader reader(call.name, options);
  if (!options.is_object()) return reader.invalid("options", invalid_type(options, "a map"));
  auto title = reader.required_text("title");
  if (!title) return title.error();
  auto body = reader.optional_text("body");
  if (!body) return body.error();
  return Notification{std::move(title).value(), std::move(body).value().value_or("")};
}

// The application as the desktop knows it: its name and its desktop entry,
// named by the application identifier.
Sender sender_of(const AppHandle& app) {
  const auto& config = app.context().config;
  return {config.product_name, config.identifier};
}

using Command = void (*)(AppHandle&, CommandCall&);

// This system asks no permission to show notifications.
void granted(AppHandle&, CommandCall& call) { call.responder.resolve("granted"); }
void always_true(AppHandle&, CommandCall& call) { call.responder.resolve(true); }
// Nothing is ever scheduled; channels do not exist here.
void none_listed(AppHandle&, CommandCall& call) { call.responder.resolve(json::array()); }
// Nothing scheduled, nothing to cancel.
void nothing_to_do(AppHandle&, CommandCall& call) { call.responder.resolve(nullptr); }
void not_here(AppHandle&, CommandCall& call) {
  call.responder.reject("notification " + call.name + " is not available on this platform");
}

// The system may take seconds to answer; the page's answer comes from a
// worker thread, never the caller's.
void notify(AppHandle& app, CommandCall& call) {
  auto notification = read_notification(call);
  if (!notification) return call.responder.reject(notification.error().message);
  spawn([sender = sender_of(app), notification = std::move(notification).value(), responder = call.responder]() mutable {
    responder.settle(system_delivery().send(sender, std::move(notification)));
  });
}

constexpr std::array<NamedCommand<Command>, 16> commands = {{
    {"notify", notify},
    {"request_permission", granted},
    {"is_permission_granted", always_true},
    {"permission_state", granted},
    {"register_action_types", not_here},
    {"register_listener", not_here},
    {"remove_listener", not_here},
    {"get_pending", none_listed},
    {"get_active", not_here},
    {"remove_active", not_here},
    {"cancel", nothing_to_do},
    {"cancel_all", nothing_to_do},
    {"create_channel", not_here},
    {"delete_channel", not_here},
    {"list_channels", none_listed},
    {"batch", not_here},
}};

class NotificationPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }
  std::vector<std::string_view> commands() const override { return command_names(notification::commands); }
  std::vector<PermissionSet> permission_sets() const override { return {{"default", commands()}}; }

  bool handle(AppHandle& app, CommandCall& call) override { return dispatch(notification::commands, app, call); }
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<NotificationPlugin>(); }

Result<void> show(const AppHandle& app, const Notification& notification) {
  return system_delivery().send(sender_of(app), notification);
}

}  // namespace casement::notification
