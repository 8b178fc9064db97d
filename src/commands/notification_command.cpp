/*
 * Passes title and body to the notification plug-in and returns its result unchanged.
 */
#include "notification_command.hpp"

#include <notification/notification.hpp>

namespace velto {

casement::Result<void> show_notification(const casement::AppHandle& app, const ShowNotificationArgs& args) {
  return casement::notification::show(app, {args.title, args.body});
}

}  // namespace velto
