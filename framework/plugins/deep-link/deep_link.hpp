#pragma once
// Deep links: the application's own URL schemes, handed over by the system.

#include <casement/plugin.hpp>
#include <casement/result.hpp>
#include <casement/url/url.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casement {
class AppHandle;
}

namespace casement::deep_link {

std::unique_ptr<Plugin> init();

using OpenUrlHandler = std::function<void(std::vector<url::Url>)>;

// Calls `handler` with the links of each hand-over that arrives while the
// application runs; a hand-over whose links cannot be read is dropped.
void on_open_url(const AppHandle& app, OpenUrlHandler handler);

// The schemes that the manifest's "deep-link" section gives for desktops
// ("plugins": {"deep-link": {"desktop": {"schemes": [...]}}}), in lower case
// and in its order; values that are not text are left out.
std::vector<std::string> desktop_schemes(const AppHandle& app);

// The links with which the application was started; none when it was not
// started through a link.
Result<std::optional<std::vector<url::Url>>> get_current(const AppHandle& app);

}  // namespace casement::deep_link
