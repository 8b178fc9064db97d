#pragma once
// URL Pattern Standard: a compiled component and its compilation.

#include <string>
#include <string_view>
#include <vector>

#include "regexp.hpp"
#include "url_pattern_parser.hpp"

namespace casement::url {

struct CompiledComponent {
  std::string pattern_string;
  Regexp regular_expression;
  std::vector<std::string> group_name_list;
  bool has_regexp_groups = false;
};

// Canonicalises UTF-8 text; throws PatternError.
using Canonicalizer = std::string (*)(std::string_view);

// "compile a component"; `component` names it in error texts.
CompiledComponent compile_a_component(std::string_view input, Canonicalizer encoding_callback,
                                      const PartOptions& options, const char* component);

bool protocol_component_matches_a_special_scheme(const CompiledComponent& protocol_component);

}  // namespace casement::url
