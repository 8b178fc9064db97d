#pragma once

#include "args.hpp"

#include <casement/app.hpp>
#include <casement/result.hpp>

namespace velto {

// "show_notification": shows the title and the body (both always set, also
// when empty); the thread id is accepted and dropped. May block the calling
// worker thread while the system takes the notification. The error is the
// notification plug-in's text.
casement::Result<void> show_notification(const casement::AppHandle& app, const ShowNotificationArgs& args);

}  // namespace velto
