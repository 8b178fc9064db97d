/*
 * Splits a constructor string into component patterns by walking its tokens with a state machine.
 * parse_a_constructor_string runs the loop, while ConstructorStringParser keeps the position and
 * tells whether the current token is a delimiter. What a stretch of text is may be known only once
 * a later delimiter turns up, so the machine scans ahead, then rewinds to component_start and
 * reads the stretch again in the right state. change_state closes one component by slicing the
 * input and opens the next. Tokens inside braces are passed over, so delimiters there do not split
 * anything.
 */
#include "url_pattern_constructor_parser.hpp"

#include "url_pattern_canonicalize.hpp"
#include "url_pattern_component.hpp"
#include "url_pattern_parser.hpp"

namespace casement::url {
namespace {

// In init no protocol has been found yet; in authority it is still open whether a username or a
// hostname comes first. Those two and done own no component.
enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done,
};

struct ConstructorStringParser {
  std::u32string input;
  std::vector<Token> token_list;
  UrlPatternInit result;
  // An index into token_list, not into input; Token::index gives the matching character position.
  std::size_t component_start = 0;
  std::size_t token_index = 0;
  // Usually 1. Transitions and rewinds set it to 0 because they have already placed token_index,
  // and the addition that ends each round would skip a token.
  std::size_t token_increment = 1;
  std::size_t group_depth = 0;
  // Signed because a stray "]" takes it below zero. A ":" opens the port only when it is exactly
  // zero.
  std::ptrdiff_t hostname_ipv6_bracket_depth = 0;
  bool protocol_matches_a_special_scheme_flag = false;
  State state = State::init;

  // Returns null for init, authority and done, which change_state rules out before it
  // dereferences.
  std::optional<std::string>* component_for(State s) {
    switch (s) {
      case State::protocol: return &result.protocol;
      case State::username: return &result.username;
      case State::password: return &result.password;
      case State::hostname: return &result.hostname;
      case State::port: return &result.port;
      case State::pathname: return &result.pathname;
      case State::search: return &result.search;
      case State::hash: return &result.hash;
      default: return nullptr;
    }
  }

  // skip is the number of delimiter tokens to drop: 1 for "?" or "#", 3 for "://", and 0 before a
  // pathname, whose slash belongs to it. The old component must be saved first, while token_index
  // still marks its end.
  void change_state(State new_state, std::size_t skip) {
    if (state != State::init && state != State::authority && state != State::done) {
      *component_for(state) = make_a_component_string();
    }
    // Components that were jumped over become empty instead of staying unset. Leaving init fills
    // in nothing, so "?a" sets search alone and the earlier components can still come from a base
    // URL.
    if (state != State::init && new_state != State::done) {
      const bool from_before_host = state == State::protocol || state == State::authority ||
                                    state == State::username || state == State::password;
      const bool from_before_path = from_before_host || state == State::hostname ||
                                    state == State::port;
      if (from_before_host &&
          (new_state == State::port || new_state == State::pathname ||
           new_state == State::search || new_state == State::hash) &&
          !result.hostname) {
        result.hostname = "";
      }
      if (from_before_path && (new_state == State::search || new_state == State::hash) &&
          !result.pathname) {
        // A URL with a special scheme has at least "/" as its path, so an empty pathname could not
        // match it.
        result.pathname = protocol_matches_a_special_scheme_flag ? "/" : "";
      }
      if ((from_before_path || state == State::pathname) && new_state == State::hash &&
          !result.search) {
        result.search = "";
      }
    }
    state = new_state;
    token_index += skip;
    component_start = token_index;
    token_increment = 0;
  }

  void rewind() {
    token_index = component_start;
    token_increment = 0;
  }

  void rewind_and_set_state(State new_state) {
    rewind();
    state = new_state;
  }

  // Lookahead may run past the list; it then gets the end token, whose empty value equals no
  // delimiter.
  const Token& get_a_safe_token(std::size_t index) const {
    if (index < token_list.size()) return token_list[index];
    return token_list.back();
  }

  // Accepts a one-character token without pattern meaning. Lenient tokenizing makes a ":" with no
  // name after it an invalid_character, so it can delimit, while the one in ":id" is swallowed by
  // a name token.
  bool is_a_non_special_pattern_char(std::size_t index, char32_t value) const {
    const Token& token = get_a_safe_token(index);
    if (token.value.size() != 1 || token.value[0] != value) return false;
    return token.type == TokenType::character || token.type == TokenType::escaped_character ||
           token.type == TokenType::invalid_character;
  }

  bool is_a_protocol_suffix() const { return is_a_non_special_pattern_char(token_index, ':'); }
  bool next_is_authority_slashes() const {
    return is_a_non_special_pattern_char(token_index + 1, '/') &&
           is_a_non_special_pattern_char(token_index + 2, '/');
  }
  bool is_an_identity_terminator() const {
    return is_a_non_special_pattern_char(token_index, '@');
  }
  bool is_a_password_prefix() const { return is_a_non_special_pattern_char(token_index, ':'); }
  bool is_a_port_prefix() const { return is_a_non_special_pattern_char(token_index, ':'); }
  bool is_a_pathname_start() const { return is_a_non_special_pattern_char(token_index, '/'); }
  // An unescaped "?" is tokenized as a modifier, so the token before it decides. In "/a?b" it
  // starts the search "b"; in "/:id?" it follows a name and stays in the pathname.
  bool is_a_search_prefix() const {
    if (is_a_non_special_pattern_char(token_index, '?')) return true;
    if (token_list[token_index].value != U"?") return false;
    if (token_index == 0) return true;
    const Token& previous_token = get_a_safe_token(token_index - 1);
    return !(previous_token.type == TokenType::name || previous_token.type == TokenType::regexp ||
             previous_token.type == TokenType::close ||
             previous_token.type == TokenType::asterisk);
  }
  bool is_a_hash_prefix() const { return is_a_non_special_pattern_char(token_index, '#'); }
  bool is_a_group_open() const { return token_list[token_index].type == TokenType::open; }
  bool is_a_group_close() const { return token_list[token_index].type == TokenType::close; }
  bool is_an_ipv6_open() const { return is_a_non_special_pattern_char(token_index, '['); }
  bool is_an_ipv6_close() const { return is_a_non_special_pattern_char(token_index, ']'); }

  // Slices the input because token values have lost their backslashes, colons and parentheses. The
  // current token is excluded.
  std::string make_a_component_string() const {
    const Token& token = token_list[token_index];
    const Token& component_start_token = get_a_safe_token(component_start);
    std::size_t component_start_input_index = component_start_token.index;
    std::size_t end_index = token.index;
    return to_utf8(std::u32string_view(input).substr(component_start_input_index,
                                                     end_index - component_start_input_index));
  }

  // Compiles the text because a protocol such as "http{s}?" can match a special scheme without
  // being equal to one. It must run before change_state moves component_start, and it throws if
  // the protocol does not compile.
  void compute_protocol_matches_a_special_scheme_flag() {
    std::string protocol_string = make_a_component_string();
    CompiledComponent protocol_component = compile_a_component(
        protocol_string, canonicalize_a_protocol, default_part_options(), "protocol");
    if (protocol_component_matches_a_special_scheme(protocol_component)) {
      protocol_matches_a_special_scheme_flag = true;
    }
  }
};

}  // namespace

UrlPatternInit parse_a_constructor_string(std::string_view input) {
  ConstructorStringParser parser;
  parser.input = to_code_points(input);
  parser.token_list = tokenize(parser.input, TokenizePolicy::lenient);
  while (parser.token_index < parser.token_list.size()) {
    parser.token_increment = 1;
    if (parser.token_list[parser.token_index].type == TokenType::end) {
      if (parser.state == State::init) {
        // The end came without a protocol suffix, so the string is relative: start over as hash,
        // search or pathname, depending on the first token.
        parser.rewind();
        if (parser.is_a_hash_prefix()) {
          parser.change_state(State::hash, 1);
        } else if (parser.is_a_search_prefix()) {
          parser.change_state(State::search, 1);
        } else {
          parser.change_state(State::pathname, 0);
        }
        parser.token_index += parser.token_increment;
        continue;
      }
      if (parser.state == State::authority) {
        // No "@", "/", "?" or "#" followed, so the whole rest is read again as hostname and
        // perhaps port.
        parser.rewind_and_set_state(State::hostname);
        parser.token_index += parser.token_increment;
        continue;
      }
      parser.change_state(State::done, 0);
      break;
    }
    if (parser.is_a_group_open()) {
      ++parser.group_depth;
      parser.token_index += parser.token_increment;
      continue;
    }
    if (parser.group_depth > 0) {
      if (parser.is_a_group_close()) {
        // Falls through to the switch with the closing brace as current token, which matches no
        // delimiter.
        --parser.group_depth;
      } else {
        parser.token_index += parser.token_increment;
        continue;
      }
    }
    switch (parser.state) {
      case State::init:
        // Going back lets the protocol state reach this same ":" with component_start at the
        // beginning of the protocol.
        if (parser.is_a_protocol_suffix()) parser.rewind_and_set_state(State::protocol);
        break;
      case State::protocol:
        if (parser.is_a_protocol_suffix()) {
          parser.compute_protocol_matches_a_special_scheme_flag();
          State next_state = State::pathname;
          std::size_t skip = 1;
          if (parser.next_is_authority_slashes()) {
            next_state = State::authority;
            skip = 3;
          } else if (parser.protocol_matches_a_special_scheme_flag) {
            // A special scheme has an authority even without slashes, so only the colon is
            // skipped.
            next_state = State::authority;
          }
          parser.change_state(next_state, skip);
        }
        break;
      case State::authority:
        if (parser.is_an_identity_terminator()) {
          parser.rewind_and_set_state(State::username);
        } else if (parser.is_a_pathname_start() || parser.is_a_search_prefix() ||
                   parser.is_a_hash_prefix()) {
          parser.rewind_and_set_state(State::hostname);
        }
        break;
      case State::username:
        if (parser.is_a_password_prefix()) {
          parser.change_state(State::password, 1);
        } else if (parser.is_an_identity_terminator()) {
          parser.change_state(State::hostname, 1);
        }
        break;
      case State::password:
        if (parser.is_an_identity_terminator()) parser.change_state(State::hostname, 1);
        break;
      case State::hostname:
        if (parser.is_an_ipv6_open()) {
          ++parser.hostname_ipv6_bracket_depth;
        } else if (parser.is_an_ipv6_close()) {
          --parser.hostname_ipv6_bracket_depth;
        } else if (parser.is_a_port_prefix() && parser.hostname_ipv6_bracket_depth == 0) {
          // Colons within brackets belong to an IPv6 address, hence the depth check.
          parser.change_state(State::port, 1);
        } else if (parser.is_a_pathname_start()) {
          parser.change_state(State::pathname, 0);
        } else if (parser.is_a_search_prefix()) {
          parser.change_state(State::search, 1);
        } else if (parser.is_a_hash_prefix()) {
          parser.change_state(State::hash, 1);
        }
        break;
      case State::port:
        if (parser.is_a_pathname_start()) {
          parser.change_state(State::pathname, 0);
        } else if (parser.is_a_search_prefix()) {
          parser.change_state(State::search, 1);
        } else if (parser.is_a_hash_prefix()) {
          parser.change_state(State::hash, 1);
        }
        break;
      case State::pathname:
        if (parser.is_a_search_prefix()) {
          parser.change_state(State::search, 1);
        } else if (parser.is_a_hash_prefix()) {
          parser.change_state(State::hash, 1);
        }
        break;
      case State::search:
        if (parser.is_a_hash_prefix()) parser.change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
    parser.token_index += parser.token_increment;
  }
  // A hostname without a port means the default port, so port becomes an explicit empty value.
  if (parser.result.hostname && !parser.result.port) parser.result.port = "";
  return parser.result;
}

}  // namespace casement::url
