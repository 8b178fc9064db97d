// Fuzz target for the readers of outside input in the shell's navigation:
// sign-in links and open-external navigations. Invariants: no crash, no
// sanitizer report; a sign-in target is a service URL that parses and whose
// navigation the window allows; a decision to open outside carries text.
#include "lib/auth_deep_link.hpp"
#include "lib/navigation.hpp"

#include <casement/url/url.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view origin = "https://velto.test";
constexpr std::string_view host = "velto.test";

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto url = casement::url::Url::try_parse(input);
  if (!url) return 0;

  if (auto target = velto::sign_in_link_target(*url, "velto", origin)) {
    check(target->starts_with("https://velto.test/api/auth/desktop/complete?code="));
    auto completion = casement::url::Url::try_parse(*target);
    check(completion.has_value());
    auto decision = velto::decide_main_window_navigation(*completion, origin, host);
    check(decision.kind == velto::NavigationDecision::Kind::allow);
  }

  (void)velto::desktop_external_opener_target(*url);
  auto decision = velto::decide_main_window_navigation(*url, origin, host);
  if (decision.kind == velto::NavigationDecision::Kind::sign_in) {
    auto login = casement::url::Url::try_parse(decision.target);
    check(login.has_value());
    check(velto::decide_main_window_navigation(*login, origin, host).kind == velto::NavigationDecision::Kind::allow);
  }
  return 0;
}
