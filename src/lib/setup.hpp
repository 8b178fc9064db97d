#pragma once

#include <casement/app.hpp>
#include <casement/image.hpp>
#include <casement/url/url.hpp>

#include "start_options.hpp"

namespace velto {

// What the shell needs from its compiled-in values before the loop starts.
struct ShellParts {
  casement::url::Url start_url;
  casement::Image tray_icon;
  StartOptions options;
};

// Fails with the text the process ends with (status 1): "valid start URL: …"
// or "failed to decode embedded tray icon: …".
casement::Result<ShellParts> prepare_shell(const casement::Context& context, const std::vector<std::string>& arguments);

// Attaches the shell's pieces to the running application, once, on the
// event-loop thread.
casement::Result<void> setup_app(casement::AppHandle& app, const ShellParts& parts);

}  // namespace velto
