#pragma once
// Which targets the shell plug-in's "open" accepts from pages.

#include <string_view>

namespace casement::shell {

// The default rule: the target must match
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
// and be a URL the system may be handed (casement/url/system_handoff.hpp).
bool may_open(std::string_view target);

}  // namespace casement::shell
