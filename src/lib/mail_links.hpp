#pragma once
// mailto: links the desktop hands to the shell (it is among the system's
// mail programs): they open the compose page the service registered with
// navigator.registerProtocolHandler, and bring the window forward.

#include <casement/app.hpp>
#include <casement/url/url.hpp>

#include <vector>

namespace velto {

void handle_mail_links(const casement::AppHandle& app, const std::vector<casement::url::Url>& links);

}  // namespace velto
