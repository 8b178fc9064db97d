/*
 * Parses pattern strings into a list of Parts and turns such a list into a regular expression or
 * back into pattern text. tokenize cuts the input into tokens; parse_a_pattern_string then walks
 * them with PatternParser, which collects literal text in pending_fixed_value and passes it
 * through the encoding callback before storing it. Both generators read the resulting list. They
 * need the same options as the parse, because a segment wildcard is stored without its expression
 * and rebuilt from the delimiter.
 */
#include "url_pattern_parser.hpp"

#include <unictype.h>

#include <optional>

#include "percent_encoding.hpp"

namespace casement::url {

// Ill-formed UTF-8 is repaired before decoding, so this does not fail on bad bytes.
std::u32string to_code_points(std::string_view utf8) {
  if (!is_valid_utf8(utf8)) return utf8_to_code_points(to_valid_utf8(utf8));
  return utf8_to_code_points(utf8);
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(c, out);
  return out;
}

namespace {

const std::u32string kFullWildcardRegexpValue = U".*";

std::string describe(std::u32string_view input) { return "\"" + to_utf8(input) + "\""; }

// The tokenizer's state.
struct Tokenizer {
  std::u32string_view input;
  TokenizePolicy policy;
  std::vector<Token> token_list;
  // Start of the token being read. It stays put while next_index runs ahead, and add_a_token moves
  // it on.
  std::size_t index = 0;
  std::size_t next_index = 0;
  char32_t code_point = 0;

  // Reads without a bounds check, so the caller must know that next_index is below the input size.
  void get_the_next_code_point() {
    code_point = input[next_index];
    ++next_index;
  }
  void seek_and_get_the_next_code_point(std::size_t at) {
    next_index = at;
    get_the_next_code_point();
  }
  // The value may cover less than the token: for ":id" it is "id", while the stored index still
  // points at the colon. The index is recorded before it moves to next_position.
  void add_a_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
    token_list.push_back({type, index, std::u32string(input.substr(value_position, value_length))});
    index = next_position;
  }
  void add_a_token_with_default_length(TokenType type, std::size_t next_position,
                                       std::size_t value_position) {
    add_a_token(type, next_position, value_position, next_position - value_position);
  }
  void add_a_token_with_default_position_and_length(TokenType type) {
    add_a_token_with_default_length(type, next_index, index);
  }
  // Under the strict policy this throws. Otherwise it records the text as an invalid_character
  // token and goes on at next_position, so callers must leave their branch without adding another
  // token.
  void process_a_tokenizing_error(std::size_t next_position, std::size_t value_position,
                                  const char* what) {
    if (policy == TokenizePolicy::strict) {
      throw PatternError{std::string(what) + " at index " + std::to_string(index) + " of " +
                         describe(input)};
    }
    add_a_token_with_default_length(TokenType::invalid_character, next_position, value_position);
  }
};

bool is_ascii(char32_t c) { return c < 0x80; }

}  // namespace

// Follows the JavaScript identifier rules. "_" is tested for the first position alone because
// ID_Continue already contains it; the two joiners, U+200C and U+200D, are valid only later in a
// name.
bool is_a_valid_name_code_point(char32_t code_point, bool first) {
  if (first) return code_point == '$' || code_point == '_' || uc_is_property_id_start(code_point);
  return code_point == '$' || code_point == 0x200C || code_point == 0x200D ||
         uc_is_property_id_continue(code_point);
}

// Each round either throws or adds a token that moves index forward, so the loop ends. "/:id(a+)?"
// gives character "/", name "id", regexp "a+", other_modifier "?" and end.
std::vector<Token> tokenize(std::u32string_view input, TokenizePolicy policy) {
  Tokenizer tokenizer{input, policy, {}};
  while (tokenizer.index < input.size()) {
    tokenizer.seek_and_get_the_next_code_point(tokenizer.index);
    const char32_t c = tokenizer.code_point;
    if (c == '*') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::asterisk);
      continue;
    }
    if (c == '+' || c == '?') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::other_modifier);
      continue;
    }
    if (c == '\\') {
      if (tokenizer.index == input.size() - 1) {
        tokenizer.process_a_tokenizing_error(tokenizer.next_index, tokenizer.index,
                                             "trailing backslash");
        continue;
      }
      std::size_t escaped_index = tokenizer.next_index;
      tokenizer.get_the_next_code_point();
      // The value is the escaped character alone; the backslash is dropped, and later stages tell
      // it from syntax by the token type.
      tokenizer.add_a_token(TokenType::escaped_character, tokenizer.next_index, escaped_index, 1);
      continue;
    }
    if (c == '{') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::open);
      continue;
    }
    if (c == '}') {
      tokenizer.add_a_token_with_default_position_and_length(TokenType::close);
      continue;
    }
    if (c == ':') {
      std::size_t name_position = tokenizer.next_index;
      const std::size_t name_start = name_position;
      while (name_position < input.size()) {
        tokenizer.seek_and_get_the_next_code_point(name_position);
        bool first_code_point = name_position == name_start;
        if (!is_a_valid_name_code_point(tokenizer.code_point, first_code_point)) break;
        // Moves on only after a code point was accepted, so the one that ended the name is left
        // for the next token.
        name_position = tokenizer.next_index;
      }
      // Nothing valid followed the colon. In lenient mode the colon alone becomes an
      // invalid_character, and reading resumes right after it.
      if (name_position <= name_start) {
        tokenizer.process_a_tokenizing_error(name_start, tokenizer.index, "missing group name");
        continue;
      }
      tokenizer.add_a_token(TokenType::name, name_position, name_start,
                            name_position - name_start);
      continue;
    }
    if (c == '(') {
      std::size_t depth = 1;
      std::size_t regexp_position = tokenizer.next_index;
      const std::size_t regexp_start = regexp_position;
      bool error = false;
      while (regexp_position < input.size()) {
        tokenizer.seek_and_get_the_next_code_point(regexp_position);
        if (!is_ascii(tokenizer.code_point)) {
          tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                               "non-ASCII character in a regular expression");
          error = true;
          break;
        }
        // A leading "?" would merge with the parenthesis that the generator puts around the
        // expression, turning the capture group into another construct.
        if (regexp_position == regexp_start && tokenizer.code_point == '?') {
          tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                               "regular expression group starting with \"?\"");
          error = true;
          break;
        }
        if (tokenizer.code_point == '\\') {
          if (regexp_position == input.size() - 1) {
            tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                                 "trailing backslash in a regular expression");
            error = true;
            break;
          }
          // Takes the escaped character together with its backslash, so "\)" does not close the
          // group and "\(" does not open one.
          tokenizer.get_the_next_code_point();
          if (!is_ascii(tokenizer.code_point)) {
            tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                                 "non-ASCII character in a regular expression");
            error = true;
            break;
          }
          regexp_position = tokenizer.next_index;
          continue;
        }
        if (tokenizer.code_point == ')') {
          --depth;
          if (depth == 0) {
            regexp_position = tokenizer.next_index;
            break;
          }
        } else if (tokenizer.code_point == '(') {
          ++depth;
          if (regexp_position == input.size() - 1) {
            tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                                 "unterminated regular expression");
            error = true;
            break;
          }
          std::size_t temporary_position = tokenizer.next_index;
          tokenizer.get_the_next_code_point();
          // A plain inner group would capture as well and shift the numbering against the name
          // list, so an inner "(" must be followed by "?", as in "(?:a)".
          if (tokenizer.code_point != '?') {
            tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                                 "capturing group inside a regular expression");
            error = true;
            break;
          }
          // Steps back so that the loop reads the "?" as an ordinary character.
          tokenizer.next_index = temporary_position;
        }
        regexp_position = tokenizer.next_index;
      }
      // The error token is already in the list and index stands just after the "(", so tokenizing
      // resumes inside the would-be group.
      if (error) continue;
      if (depth != 0) {
        tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                             "unterminated regular expression");
        continue;
      }
      // Subtracts the closing parenthesis: for "(ab)" at index 0 the start is 1, the position
      // after the end is 4, and the length is 2.
      std::size_t regexp_length = regexp_position - regexp_start - 1;
      if (regexp_length == 0) {
        tokenizer.process_a_tokenizing_error(regexp_start, tokenizer.index,
                                             "empty regular expression");
        continue;
      }
      tokenizer.add_a_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
      continue;
    }
    tokenizer.add_a_token_with_default_position_and_length(TokenType::character);
  }
  // The closing token has an empty value and sits at the input's length. It keeps the list from
  // being empty, which both parsers rely on when they read a token without a size check.
  tokenizer.add_a_token_with_default_length(TokenType::end, tokenizer.index, tokenizer.index);
  return std::move(tokenizer.token_list);
}

PartOptions default_part_options() { return {U"", U"", false}; }
// A segment wildcard stops at a dot, but the dot does not become the prefix of a following group.
PartOptions hostname_part_options() { return {U".", U"", false}; }
// The slash is a prefix as well as the delimiter, so in "/a/:id?" the second slash belongs to the
// group and is optional along with it.
PartOptions pathname_part_options() { return {U"/", U"/", false}; }

std::u32string escape_a_pattern_string(std::u32string_view input) {
  std::u32string result;
  for (char32_t c : input) {
    if (std::u32string_view(U"+*?:{}()\\").find(c) != std::u32string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// Also escapes "]" and the backslash, which matters because the result is placed inside a
// character class by generate_a_segment_wildcard_regexp.
std::u32string escape_a_regexp_string(std::u32string_view input) {
  std::u32string result;
  for (char32_t c : input) {
    if (std::u32string_view(U".+*?^${}()[]|/\\").find(c) != std::u32string_view::npos) {
      result += '\\';
    }
    result += c;
  }
  return result;
}

// A slash as delimiter gives "[^\/]+?", one or more other characters matched lazily. An empty
// delimiter gives "[^]+?", which in JavaScript syntax matches any characters.
std::u32string generate_a_segment_wildcard_regexp(const PartOptions& options) {
  return U"[^" + escape_a_regexp_string(options.delimiter_code_point) + U"]+?";
}

namespace {

// The pattern parser's state.
struct PatternParser {
  std::u32string_view input;
  std::vector<Token> token_list;
  // Held by reference, like options, so the caller's objects have to outlive the parser.
  const EncodingCallback& encoding_callback;
  std::u32string segment_wildcard_regexp;
  std::vector<Part> part_list;
  std::u32string pending_fixed_value;
  std::size_t index = 0;
  std::size_t next_numeric_name = 0;
  const PartOptions& options;

  // Looks at the current token without a bounds check; the end token stops the parse before index
  // can run out. The result points into token_list, which must therefore not change during
  // parsing.
  const Token* try_to_consume_a_token(TokenType type) {
    const Token& next_token = token_list[index];
    if (next_token.type != type) return nullptr;
    ++index;
    return &next_token;
  }
  const Token* try_to_consume_a_modifier_token() {
    if (const Token* token = try_to_consume_a_token(TokenType::other_modifier)) return token;
    return try_to_consume_a_token(TokenType::asterisk);
  }
  // After a name an asterisk is left alone so that it can be read as the modifier, as in ":id*".
  // With no name before it, it is the full wildcard.
  const Token* try_to_consume_a_regexp_or_wildcard_token(const Token* name_token) {
    const Token* token = try_to_consume_a_token(TokenType::regexp);
    if (name_token == nullptr && token == nullptr) token = try_to_consume_a_token(TokenType::asterisk);
    return token;
  }
  // Reports the token's position in the pattern, not its position in the token list.
  const Token& consume_a_required_token(TokenType type, const char* what) {
    const Token* result = try_to_consume_a_token(type);
    if (result == nullptr) {
      throw PatternError{std::string("expected ") + what + " at index " +
                         std::to_string(token_list[index].index) + " of " + describe(input)};
    }
    return *result;
  }
  // Joins plain and escaped characters, and returns an empty string when the next token is
  // neither.
  std::u32string consume_text() {
    std::u32string result;
    while (true) {
      const Token* token = try_to_consume_a_token(TokenType::character);
      if (token == nullptr) token = try_to_consume_a_token(TokenType::escaped_character);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }
  // Encodes the whole run of literal text at once, so the callback sees "abc" and not three
  // separate characters. An empty run adds no part.
  void maybe_add_a_part_from_the_pending_fixed_value() {
    if (pending_fixed_value.empty()) return;
    std::u32string encoded_value = encoding_callback(pending_fixed_value);
    pending_fixed_value.clear();
    part_list.push_back({PartType::fixed_text, encoded_value, PartModifier::none, U"", U"", U""});
  }
  // Fixed text parts have an empty name, but the name looked up here is a group's and not empty.
  bool is_a_duplicate_name(const std::u32string& name) const {
    for (const Part& part : part_list) {
      if (part.name == name) return true;
    }
    return false;
  }
  void add_a_part(std::u32string prefix, const Token* name_token,
                  const Token* regexp_or_wildcard_token, std::u32string suffix,
                  const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token != nullptr) {
      if (modifier_token->value == U"?") {
        modifier = PartModifier::optional;
      } else if (modifier_token->value == U"*") {
        modifier = PartModifier::zero_or_more;
      } else if (modifier_token->value == U"+") {
        modifier = PartModifier::one_or_more;
      }
    }
    // A group without matcher or modifier is plain text, so "a{b}c" is joined into a single fixed
    // part "abc".
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
        modifier == PartModifier::none) {
      pending_fixed_value += prefix;
      return;
    }
    // Earlier literal text has to be stored before this part to keep the list in pattern order.
    maybe_add_a_part_from_the_pending_fixed_value();
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
      // "{}?" has nothing to repeat and produces no part.
      if (prefix.empty()) return;
      std::u32string encoded_value = encoding_callback(prefix);
      part_list.push_back({PartType::fixed_text, encoded_value, modifier, U"", U"", U""});
      return;
    }
    std::u32string regexp_value;
    if (regexp_or_wildcard_token == nullptr) {
      regexp_value = segment_wildcard_regexp;
    } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
      regexp_value = kFullWildcardRegexpValue;
    } else {
      regexp_value = regexp_or_wildcard_token->value;
    }
    PartType type = PartType::regexp;
    // Compares the text, so a hand-written "(.*)" ends up as the same part type as "*". The value
    // is cleared because the type is enough to rebuild it.
    if (regexp_value == segment_wildcard_regexp) {
      type = PartType::segment_wildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexpValue) {
      type = PartType::full_wildcard;
      regexp_value.clear();
    }
    std::u32string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
      // Digits cannot clash with a custom name, since a name token does not start with one.
      for (char c : std::to_string(next_numeric_name)) name += static_cast<char32_t>(c);
      ++next_numeric_name;
    }
    // Throws for something like "/:id/:id", where one name would refer to two captures.
    if (is_a_duplicate_name(name)) {
      throw PatternError{"duplicate group name \"" + to_utf8(name) + "\" in " + describe(input)};
    }
    std::u32string encoded_prefix = encoding_callback(prefix);
    std::u32string encoded_suffix = encoding_callback(suffix);
    part_list.push_back({type, regexp_value, modifier, name, encoded_prefix, encoded_suffix});
  }
};

std::u32string convert_a_modifier_to_a_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::zero_or_more: return U"*";
    case PartModifier::optional: return U"?";
    case PartModifier::one_or_more: return U"+";
    case PartModifier::none: return U"";
  }
  return U"";
}

bool starts_with_ascii_digit(std::u32string_view s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

}  // namespace

std::vector<Part> parse_a_pattern_string(std::u32string_view input, const PartOptions& options,
                                         const EncodingCallback& encoding_callback) {
  // Strict tokenizing makes malformed syntax throw here, so no invalid_character token reaches the
  // parser.
  PatternParser parser{input, tokenize(input, TokenizePolicy::strict), encoding_callback,
                       generate_a_segment_wildcard_regexp(options), {}, {}, 0, 0, options};
  while (parser.index < parser.token_list.size()) {
    // Takes a character first because it may turn out to be the prefix of a group that follows; if
    // no group follows, it is used as fixed text below.
    const Token* char_token = parser.try_to_consume_a_token(TokenType::character);
    const Token* name_token = parser.try_to_consume_a_token(TokenType::name);
    const Token* regexp_or_wildcard_token =
        parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
    if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
      std::u32string prefix;
      if (char_token != nullptr) prefix = char_token->value;
      // Only the configured prefix character is attached to the group. For a pathname, "/:id"
      // keeps "/" as its prefix, while in "a:id" the "a" goes back to the literal text.
      if (!prefix.empty() && prefix != options.prefix_code_point) {
        parser.pending_fixed_value += prefix;
        prefix.clear();
      }
      parser.maybe_add_a_part_from_the_pending_fixed_value();
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      parser.add_a_part(prefix, name_token, regexp_or_wildcard_token, U"", modifier_token);
      continue;
    }
    const Token* fixed_token = char_token;
    if (fixed_token == nullptr) {
      fixed_token = parser.try_to_consume_a_token(TokenType::escaped_character);
    }
    if (fixed_token != nullptr) {
      parser.pending_fixed_value += fixed_token->value;
      continue;
    }
    const Token* open_token = parser.try_to_consume_a_token(TokenType::open);
    if (open_token != nullptr) {
      // Inside braces all text before the matcher is the prefix, whatever its length, and all text
      // after it is the suffix.
      std::u32string prefix = parser.consume_text();
      name_token = parser.try_to_consume_a_token(TokenType::name);
      regexp_or_wildcard_token = parser.try_to_consume_a_regexp_or_wildcard_token(name_token);
      std::u32string suffix = parser.consume_text();
      parser.consume_a_required_token(TokenType::close, "\"}\"");
      const Token* modifier_token = parser.try_to_consume_a_modifier_token();
      parser.add_a_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token);
      continue;
    }
    // What remains must be the end token. A stray "}" or a modifier after plain text, as in "a?",
    // fails here; consuming the end token also finishes the loop.
    parser.maybe_add_a_part_from_the_pending_fixed_value();
    parser.consume_a_required_token(TokenType::end, "end of pattern");
  }
  return std::move(parser.part_list);
}

// Adds one name for each capture group it writes, in the same order, so the entry at index 0
// belongs to capture 1. The anchors make the expression cover the whole input.
RegularExpressionAndNameList generate_a_regular_expression_and_name_list(
    const std::vector<Part>& part_list, const PartOptions& options) {
  std::u32string result = U"^";
  std::vector<std::u32string> name_list;
  for (const Part& part : part_list) {
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_a_regexp_string(part.value);
      } else {
        // Wraps the text without capturing, so the modifier applies to all of it and the numbering
        // stays unchanged.
        result += U"(?:" + escape_a_regexp_string(part.value) + U")" +
                  convert_a_modifier_to_a_string(part.modifier);
      }
      continue;
    }
    name_list.push_back(part.name);
    std::u32string regexp_value = part.value;
    if (part.type == PartType::segment_wildcard) {
      regexp_value = generate_a_segment_wildcard_regexp(options);
    } else if (part.type == PartType::full_wildcard) {
      regexp_value = kFullWildcardRegexpValue;
    }
    const std::u32string modifier = convert_a_modifier_to_a_string(part.modifier);
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
        result += U"(" + regexp_value + U")" + modifier;
      } else {
        // The repetition sits inside the capture; with "(x)*" the group would keep the last
        // repetition only.
        result += U"((?:" + regexp_value + U")" + modifier + U")";
      }
      continue;
    }
    const std::u32string prefix = escape_a_regexp_string(part.prefix);
    const std::u32string suffix = escape_a_regexp_string(part.suffix);
    if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
      // Prefix and suffix stay outside the capture but inside the optional group, so "/:id?"
      // matches with or without the slash and captures just the segment.
      result += U"(?:" + prefix + U"(" + regexp_value + U")" + suffix + U")" + modifier;
      continue;
    }
    // Between repetitions the suffix and then the prefix must appear. "/:p+" in a pathname gives
    // "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))", which matches "/a/b" and captures "a/b".
    result += U"(?:" + prefix + U"((?:" + regexp_value + U")(?:" + suffix + prefix + U"(?:" +
              regexp_value + U"))*)" + suffix + U")";
    // The expression above needs at least one repetition; making it optional as a whole adds the
    // zero case.
    if (part.modifier == PartModifier::zero_or_more) result += U"?";
  }
  result += U"$";
  return {result, name_list};
}

// Writes text meant to parse back into the same parts, adding braces only where the plain form
// would read differently. "{/:id}" in a pathname comes out as "/:id".
std::u32string generate_a_pattern_string(const std::vector<Part>& part_list,
                                         const PartOptions& options) {
  std::u32string result;
  for (std::size_t index = 0; index < part_list.size(); ++index) {
    const Part& part = part_list[index];
    const Part* previous_part = index > 0 ? &part_list[index - 1] : nullptr;
    const Part* next_part = index + 1 < part_list.size() ? &part_list[index + 1] : nullptr;
    if (part.type == PartType::fixed_text) {
      if (part.modifier == PartModifier::none) {
        result += escape_a_pattern_string(part.value);
        continue;
      }
      result += U"{" + escape_a_pattern_string(part.value) + U"}" +
                convert_a_modifier_to_a_string(part.modifier);
      continue;
    }
    // Generated names are numbers and are left out, because they are assigned again when the text
    // is parsed.
    const bool custom_name = !starts_with_ascii_digit(part.name);
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // Without braces the next part would run into the name: "{:a}b" would read as ":ab", and
    // "{:a}(b)" would make "b" the expression of a.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == PartModifier::none && next_part != nullptr &&
        next_part->prefix.empty() && next_part->suffix.empty()) {
      if (next_part->type == PartType::fixed_text) {
        if (!next_part->value.empty() && is_a_valid_name_code_point(next_part->value[0], false)) {
          needs_grouping = true;
        }
      } else if (starts_with_ascii_digit(next_part->name)) {
        needs_grouping = true;
      }
    }
    // Fixed text ending in the prefix character would lend it to this group on parsing, so
    // "/{:id}" in a pathname keeps its braces.
    if (!needs_grouping && part.prefix.empty() && previous_part != nullptr &&
        previous_part->type == PartType::fixed_text && !previous_part->value.empty() &&
        !options.prefix_code_point.empty() &&
        previous_part->value.back() == options.prefix_code_point[0]) {
      needs_grouping = true;
    }
    if (needs_grouping) result += U"{";
    result += escape_a_pattern_string(part.prefix);
    if (custom_name) result += U":" + part.name;
    if (part.type == PartType::regexp) {
      result += U"(" + part.value + U")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      // An unnamed segment wildcard has no short form, so its expression is spelled out; the
      // parser recognises it by comparing the text.
      result += U"(" + generate_a_segment_wildcard_regexp(options) + U")";
    } else if (part.type == PartType::full_wildcard) {
      // A bare "*" right after a group without a modifier would be read as that group's modifier,
      // so "(.*)" is written there. After a name it would be one too, so a custom name also needs
      // the long form.
      if (!custom_name &&
          (previous_part == nullptr || previous_part->type == PartType::fixed_text ||
           previous_part->modifier != PartModifier::none || needs_grouping ||
           !part.prefix.empty())) {
        result += U"*";
      } else {
        result += U"(" + kFullWildcardRegexpValue + U")";
      }
    }
    // The backslash ends the name: with suffix "b", ":a\b" keeps the name a, where ":ab" would
    // change it.
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
        is_a_valid_name_code_point(part.suffix[0], false)) {
      result += U"\\";
    }
    result += escape_a_pattern_string(part.suffix);
    if (needs_grouping) result += U"}";
    result += convert_a_modifier_to_a_string(part.modifier);
  }
  return result;
}

}  // namespace casement::url
