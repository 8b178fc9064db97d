#pragma once
// URL Pattern Standard: tokenizer, pattern parser, and the generation of a
// component's regular expression and pattern string from its part list.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::url {

// The standard's TypeError: what is wrong, and where.
struct PatternError {
  std::string message;
};

enum class TokenType {
  open,
  close,
  regexp,
  name,
  character,
  escaped_character,
  other_modifier,
  asterisk,
  end,
  invalid_character,
};

struct Token {
  TokenType type;
  std::size_t index;  // position in the input
  std::u32string value;
};

enum class TokenizePolicy { strict, lenient };

std::vector<Token> tokenize(std::u32string_view input, TokenizePolicy policy);

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
  PartType type;
  std::u32string value;
  PartModifier modifier;
  std::u32string name;
  std::u32string prefix;
  std::u32string suffix;
};

struct PartOptions {
  std::u32string delimiter_code_point;  // empty or one code point
  std::u32string prefix_code_point;     // empty or one code point
  bool ignore_case = false;
};

PartOptions default_part_options();
PartOptions hostname_part_options();
PartOptions pathname_part_options();

// Canonicalises a piece of fixed text; throws PatternError when it cannot.
using EncodingCallback = std::function<std::u32string(std::u32string_view)>;

std::vector<Part> parse_a_pattern_string(std::u32string_view input, const PartOptions& options,
                                         const EncodingCallback& encoding_callback);

struct RegularExpressionAndNameList {
  std::u32string regular_expression;
  std::vector<std::u32string> name_list;
};

RegularExpressionAndNameList generate_a_regular_expression_and_name_list(
    const std::vector<Part>& part_list, const PartOptions& options);
std::u32string generate_a_pattern_string(const std::vector<Part>& part_list,
                                         const PartOptions& options);
std::u32string generate_a_segment_wildcard_regexp(const PartOptions& options);

std::u32string escape_a_pattern_string(std::u32string_view input);
std::u32string escape_a_regexp_string(std::u32string_view input);
bool is_a_valid_name_code_point(char32_t code_point, bool first);

// UTF-8 <-> code points for the pattern code.
std::u32string to_code_points(std::string_view utf8);
std::string to_utf8(std::u32string_view code_points);

}  // namespace casement::url
