#pragma once
// Which targets the shell plug-in's "open" accepts from pages.

#include <string_view>

namespace casement::shell {

// The default rule: the target must match
// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
bool may_open(std::string_view target);

}  // namespace casement::shell
