#include "navigate_listener.hpp"

#include "app_constants.hpp"
#include "main_window.hpp"
#include "service_origin.hpp"  // generated
#include "service_urls.hpp"

#include <casement/url/url.hpp>

#include <nlohmann/json.hpp>

namespace velto {

namespace {

void open_thread(const casement::AppHandle& app, const std::string& target) {
  auto window = app.get_window(main_window_label);
  if (!window) return;
  if (auto parsed = casement::url::Url::parse(target)) (void)window->navigate(parsed.value());
  // Brought forward even when the URL did not parse; an event carries no
  // input of the user, so it does not take the focus from another program.
  focus_main_window(app, casement::PresentReason::page_request);
}

}  // namespace

std::optional<std::string> navigate_target(std::string_view origin, std::string_view payload) {
  auto value = nlohmann::json::parse(payload, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  auto thread_id = value.find("threadId");
  if (thread_id == value.end() || !thread_id->is_string()) return std::nullopt;
  return thread_url(origin, thread_id->get_ref<const std::string&>());
}

void register_navigate_listener(casement::AppHandle& app) {
  // The listener is dropped with the application's listeners at the end of
  // the run, so holding the handle here keeps nothing alive past it.
  app.listen(std::string(navigate_event), [app](const casement::Event& event) {
    if (auto target = navigate_target(service_origin, event.payload)) open_thread(app, *target);
  });
}

}  // namespace velto
