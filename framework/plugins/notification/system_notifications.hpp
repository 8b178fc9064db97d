#pragma once
// The platform's notification service (linux/libnotify_notifications.cpp
// on Linux).

#include "notification.hpp"

#include <string>

namespace casement::notification {

// Shows one notification from `sender`; blocks until the system has taken
// it or refused it. Called from one thread only, never the event loop's.
Result<void> deliver_to_system(const Sender& sender, const Notification& notification);

}  // namespace casement::notification
