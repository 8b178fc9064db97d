/*
 * Normalises the components of a URLPatternInit, mostly by running each one through the URL parser
 * on a throwaway record. process_a_urlpatterninit drives the work: it starts from the defaults,
 * lays over them what a base URL supplies, then overwrites that with the components given
 * explicitly. In url mode explicit values go through the canonicalize functions; in pattern mode
 * they stay pattern text, with at most a delimiter stripped or a base path put in front. The
 * protocol has to be settled first, because port and pathname read it back from the result.
 */
#include "url_pattern_canonicalize.hpp"

#include "basic_url_parser.hpp"
#include "percent_encoding.hpp"
#include "url_pattern_parser.hpp"

namespace casement::url {
namespace {

[[noreturn]] void invalid(const char* component, std::string_view value) {
  throw PatternError{std::string("invalid ") + component + " \"" + std::string(value) + "\""};
}

// Parses the literal once, in a function-local static, and hands out copies, so a caller can
// overwrite fields without affecting later calls. The dereference relies on that literal parsing
// successfully.
UrlRecord create_a_dummy_url() {
  static const UrlRecord dummy = *basic_url_parser("https://dummy.invalid/", nullptr);
  return dummy;
}

std::string url_path_serialize(const UrlRecord& url) { return url.path; }

}  // namespace

// Goes through code points, so ill-formed UTF-8 is repaired before the escaping; "a?b" becomes
// "a\?b".
std::string escape_a_pattern_string_utf8(std::string_view input) {
  return to_utf8(escape_a_pattern_string(to_code_points(input)));
}

// Puts the value where a scheme belongs and reads back what the parser stored, so "HTTP" returns
// "http". Empty input leaves early, since "://" with no scheme and no base does not parse.
std::string canonicalize_a_protocol(std::string_view value) {
  if (value.empty()) return {};
  auto parse_result = basic_url_parser(std::string(value) + "://dummy.invalid/", nullptr);
  if (!parse_result) invalid("protocol", value);
  return parse_result->scheme;
}

// Userinfo is percent-encoded directly instead of being parsed, so no value is rejected here.
std::string canonicalize_a_username(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.username.clear();
  utf8_percent_encode(to_valid_utf8(value), kUserinfoSet, dummy_url.username);
  return dummy_url.username;
}

std::string canonicalize_a_password(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.password.clear();
  utf8_percent_encode(to_valid_utf8(value), kUserinfoSet, dummy_url.password);
  return dummy_url.password;
}

// Runs just the hostname state, with the dummy's https scheme in force, so the value follows the
// host rules for special schemes.
std::string canonicalize_a_hostname(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  if (!basic_url_parser(value, dummy_url, ParserState::hostname)) invalid("hostname", value);
  return dummy_url.host.value_or("");
}

// Checks characters, not address structure: a piece such as "[AB:" passes and becomes "[ab:",
// while a dot or a letter beyond f throws.
std::string canonicalize_an_ipv6_hostname(std::string_view value) {
  std::string result;
  for (char c : value) {
    if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
      invalid("IPv6 hostname", value);
    }
    result += ascii_lower(c);
  }
  return result;
}

std::string canonicalize_a_port(std::string_view port_value,
                                std::optional<std::string_view> protocol_value) {
  if (port_value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  // The scheme decides which port counts as the default, and a default port is stored as no port:
  // "443" under https returns "". Without a protocol the dummy's own https applies.
  if (protocol_value) dummy_url.scheme = std::string(*protocol_value);
  if (!basic_url_parser(port_value, dummy_url, ParserState::port)) invalid("port", port_value);
  return dummy_url.port ? std::to_string(*dummy_url.port) : "";
}

std::string canonicalize_a_pathname(std::string_view value) {
  if (value.empty()) return {};
  const bool leading_slash = value[0] == '/';
  // The path parser would give a relative value a leading slash, so "/-" goes in front and two
  // characters come off afterwards: "a" is parsed as "/-a" and returned as "a". The dash keeps a
  // leading "." or ".." from being read as a dot segment.
  std::string modified_value = leading_slash ? std::string(value) : "/-" + std::string(value);
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.path.clear();
  if (!basic_url_parser(modified_value, dummy_url, ParserState::path_start)) {
    invalid("pathname", value);
  }
  std::string result = url_path_serialize(dummy_url);
  if (!leading_slash) result.erase(0, 2);
  return result;
}

std::string canonicalize_an_opaque_pathname(std::string_view value) {
  if (value.empty()) return {};
  // A blank record replaces the https dummy here, because that one carries a hierarchical path.
  UrlRecord dummy_url;
  dummy_url.opaque_path = true;
  if (!basic_url_parser(value, dummy_url, ParserState::opaque_path)) invalid("pathname", value);
  return url_path_serialize(dummy_url);
}

std::string canonicalize_a_search(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  // The query has to exist before parsing starts in the query state, which extends it; the
  // fragment in canonicalize_a_hash is prepared for the same reason.
  dummy_url.query.emplace();
  if (!basic_url_parser(value, dummy_url, ParserState::query)) invalid("search", value);
  return dummy_url.query.value_or("");
}

std::string canonicalize_a_hash(std::string_view value) {
  if (value.empty()) return {};
  UrlRecord dummy_url = create_a_dummy_url();
  dummy_url.fragment.emplace();
  if (!basic_url_parser(value, dummy_url, ParserState::fragment)) invalid("hash", value);
  return dummy_url.fragment.value_or("");
}

namespace {

// Base URL parts are literal text, so pattern mode escapes them; otherwise a base path "/a*b"
// would gain a wildcard.
std::string process_a_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::pattern) return std::string(input);
  return escape_a_pattern_string_utf8(input);
}

// Pattern mode also counts "\/a" and "{/a}" as absolute, since both begin with a literal slash
// once parsed. An empty pathname is relative.
bool is_an_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::url) return false;
  if (input.size() < 2) return false;
  if (input[0] == '\\' && input[1] == '/') return true;
  if (input[0] == '{' && input[1] == '/') return true;
  return false;
}

std::string process_protocol_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (!stripped_value.empty() && stripped_value.back() == ':') stripped_value.remove_suffix(1);
  if (type == InitType::pattern) return std::string(stripped_value);
  return canonicalize_a_protocol(stripped_value);
}

std::string process_username_for_init(std::string_view value, InitType type) {
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_a_username(value);
}

std::string process_password_for_init(std::string_view value, InitType type) {
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_a_password(value);
}

std::string process_hostname_for_init(std::string_view value, InitType type) {
  if (type == InitType::pattern) return std::string(value);
  return canonicalize_a_hostname(value);
}

std::string process_port_for_init(std::string_view port_value, std::string_view protocol_value,
                                  InitType type) {
  if (type == InitType::pattern) return std::string(port_value);
  return canonicalize_a_port(port_value, protocol_value);
}

// An empty protocol_value stands for an unknown scheme and is treated like a special one, giving a
// hierarchical path.
std::string process_pathname_for_init(std::string_view pathname_value,
                                      std::string_view protocol_value, InitType type) {
  if (type == InitType::pattern) return std::string(pathname_value);
  if (is_special_scheme(protocol_value) || protocol_value.empty()) {
    return canonicalize_a_pathname(pathname_value);
  }
  return canonicalize_an_opaque_pathname(pathname_value);
}

std::string process_search_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (!stripped_value.empty() && stripped_value.front() == '?') stripped_value.remove_prefix(1);
  if (type == InitType::pattern) return std::string(stripped_value);
  return canonicalize_a_search(stripped_value);
}

std::string process_hash_for_init(std::string_view value, InitType type) {
  std::string_view stripped_value = value;
  if (!stripped_value.empty() && stripped_value.front() == '#') stripped_value.remove_prefix(1);
  if (type == InitType::pattern) return std::string(stripped_value);
  return canonicalize_a_hash(stripped_value);
}

}  // namespace

ProcessedInit process_a_urlpatterninit(const UrlPatternInit& init, InitType type,
                                       const ProcessedInit& defaults) {
  ProcessedInit result = defaults;
  std::optional<UrlRecord> base_url;
  if (init.base_url) {
    base_url = basic_url_parser(*init.base_url, nullptr);
    if (!base_url) throw PatternError{"invalid base URL \"" + *init.base_url + "\""};
    // A base value is inherited only when the init sets neither that component nor one checked
    // before it. With just a hostname given, the scheme still comes from the base, but port,
    // pathname, search and hash do not.
    if (!init.protocol) result.protocol = process_a_base_url_string(base_url->scheme, type);
    // Credentials are inherited in url mode alone; a pattern keeps the defaults for them.
    if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username) {
      result.username = process_a_base_url_string(base_url->username, type);
    }
    if (type != InitType::pattern && !init.protocol && !init.hostname && !init.port &&
        !init.username && !init.password) {
      result.password = process_a_base_url_string(base_url->password, type);
    }
    if (!init.protocol && !init.hostname) {
      result.hostname = process_a_base_url_string(base_url->host.value_or(""), type);
    }
    if (!init.protocol && !init.hostname && !init.port) {
      result.port = base_url->port ? std::to_string(*base_url->port) : "";
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname) {
      result.pathname = process_a_base_url_string(base_url->path, type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search) {
      result.search = process_a_base_url_string(base_url->query.value_or(""), type);
    }
    if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search &&
        !init.hash) {
      result.hash = process_a_base_url_string(base_url->fragment.value_or(""), type);
    }
  }
  if (init.protocol) result.protocol = process_protocol_for_init(*init.protocol, type);
  if (init.username) result.username = process_username_for_init(*init.username, type);
  if (init.password) result.password = process_password_for_init(*init.password, type);
  if (init.hostname) result.hostname = process_hostname_for_init(*init.hostname, type);
  if (init.port) {
    // Reads result.protocol, not init.protocol, so that a scheme taken from the base URL or the
    // defaults counts too.
    result.port = process_port_for_init(*init.port, result.protocol.value_or(""), type);
  }
  if (init.pathname) {
    result.pathname = *init.pathname;
    if (base_url && !base_url->opaque_path && !is_an_absolute_pathname(*result.pathname, type)) {
      std::string base_url_path = process_a_base_url_string(base_url->path, type);
      auto slash_index = base_url_path.rfind('/');
      if (slash_index != std::string::npos) {
        // Keeps the base path up to and including its last slash: base "/a/b" has it at index 2,
        // so "c" becomes "/a/c".
        result.pathname = base_url_path.substr(0, slash_index + 1) + *result.pathname;
      }
    }
    // Runs after the join so that dot segments resolve against the base: in url mode with a
    // special scheme, "../c" under "/a/b" is "/a/../c" and ends as "/c".
    result.pathname =
        process_pathname_for_init(*result.pathname, result.protocol.value_or(""), type);
  }
  if (init.search) result.search = process_search_for_init(*init.search, type);
  if (init.hash) result.hash = process_hash_for_init(*init.hash, type);
  return result;
}

}  // namespace casement::url
