#include "open_rule.hpp"

#include <casement/url/system_handoff.hpp>

#include <regex>
#include <string>

namespace casement::shell {

namespace {

constexpr std::size_t longest_prefix = 32;

}  // namespace

// The rule is searched, not matched whole: after the scheme it needs one word
// character and then any one character but a line end, so its outcome is
// decided by the target's first few characters. Only those are searched,
// which keeps the recursive matcher's depth small for megabyte-long targets.
bool may_open(std::string_view target) {
  static const std::regex rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)", std::regex::ECMAScript);
  const std::string head(target.substr(0, longest_prefix));
  return std::regex_search(head, rule) && url::url_for_system(target).ok();
}

}  // namespace casement::shell
