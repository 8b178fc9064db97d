/*
 * Compiles URL patterns into eight component regular expressions and matches URLs against them.
 * Both compile overloads end in create, which normalises the init record, fills in what is absent
 * and compiles the components one by one. The exec overloads reduce their input to eight strings
 * and hand them to match, which succeeds only if all eight components do. Failures travel as
 * PatternError: compile turns it into an error result, and exec on an init record into no match.
 */
#include "casement/url/url_pattern.hpp"

#include <array>

#include "basic_url_parser.hpp"
#include "url_pattern_canonicalize.hpp"
#include "url_pattern_component.hpp"
#include "url_pattern_constructor_parser.hpp"
#include "url_pattern_parser.hpp"

namespace casement::url {

// Takes one component from pattern text to expression, names and normalised string. The names and
// the expression come from the same part list, so name i belongs to capture i + 1, which
// match_component relies on.
CompiledComponent compile_a_component(std::string_view input, Canonicalizer encoding_callback,
                                      const PartOptions& options, const char* component) {
  try {
    // 1. Parse the pattern string into a part list.
    EncodingCallback callback = [encoding_callback](std::u32string_view value) {
      // Canonicalizers work on UTF-8 while the pattern parser works on code points, hence the
      // conversion each way.
      return to_code_points(encoding_callback(to_utf8(value)));
    };
    std::vector<Part> part_list = parse_a_pattern_string(to_code_points(input), options, callback);
    // 2. Generate the regular expression and the name list.
    auto [regular_expression_string, name_list] =
        generate_a_regular_expression_and_name_list(part_list, options);
    // 3-5. Compile the regular expression (flags "v", plus "i" when ignoring case).
    std::string syntax_error;
    auto regular_expression =
        Regexp::compile(regular_expression_string, options.ignore_case, &syntax_error);
    if (!regular_expression) {
      throw PatternError{"invalid regular expression /" + to_utf8(regular_expression_string) +
                         "/: " + syntax_error};
    }
    // 6. The normalised pattern string.
    std::u32string pattern_string = generate_a_pattern_string(part_list, options);
    // 7. Whether any part is a regular expression.
    bool has_regexp_groups = false;
    for (const Part& part : part_list) has_regexp_groups |= part.type == PartType::regexp;
    std::vector<std::string> group_names;
    for (const auto& name : name_list) group_names.push_back(to_utf8(name));
    return {to_utf8(pattern_string), std::move(*regular_expression), std::move(group_names),
            has_regexp_groups};
  } catch (const PatternError& error) {
    // Adds the component name and pattern text to a PatternError from the steps above, including
    // the one thrown when the regular expression does not compile.
    throw PatternError{std::string(component) + " pattern \"" + std::string(input) +
                       "\": " + error.message};
  }
}

// Tries the compiled protocol against the special schemes instead of comparing text, so "http{s}?"
// counts because it accepts "http".
bool protocol_component_matches_a_special_scheme(const CompiledComponent& protocol_component) {
  for (std::u32string_view scheme : {U"ftp", U"file", U"http", U"https", U"ws", U"wss"}) {
    if (protocol_component.regular_expression.test(scheme)) return true;
  }
  return false;
}

// Defined here, so the header can only name it. create fills it once and returns it as a pointer
// to const; matching and the accessors only read it.
struct UrlPattern::Components {
  CompiledComponent protocol;
  CompiledComponent username;
  CompiledComponent password;
  CompiledComponent hostname;
  CompiledComponent port;
  CompiledComponent pathname;
  CompiledComponent search;
  CompiledComponent hash;
};

namespace {

// Looks only at the opening characters: "[::1]", "{[::1]}" and "\[::1]" qualify, while a lone "["
// is too short. The answer selects the canonicalizer for the hostname.
bool hostname_pattern_is_an_ipv6_address(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  if (input[0] == '{' && input[1] == '[') return true;
  if (input[0] == '\\' && input[1] == '[') return true;
  return false;
}

// The three compile-time changes of UrlPatternOptions.
void apply_options(ProcessedInit& init, const UrlPatternOptions& options) {
  // Only empty components change, so a search or hash with its own pattern keeps it. For the
  // pathname "/" counts as empty too: "/" becomes "*" while "/a" stays.
  if (options.any_search_when_empty && init.search == "") init.search = "*";
  if (options.any_hash_when_empty && init.hash == "") init.hash = "*";
  if (options.any_path_when_root && (init.pathname == "" || init.pathname == "/")) {
    init.pathname = "*";
  }
}

// "create" a URL pattern from an init record.
std::shared_ptr<const UrlPattern::Components> create(const UrlPatternInit& init,
                                                     const UrlPatternOptions& options) {
  ProcessedInit processed_init = process_a_urlpatterninit(init, InitType::pattern, {});
  for (auto* component :
       {&processed_init.protocol, &processed_init.username, &processed_init.password,
        &processed_init.hostname, &processed_init.port, &processed_init.pathname,
        &processed_init.search, &processed_init.hash}) {
    // An absent component matches anything, whereas an explicit "" matches only an empty one.
    // Filling all eight also makes the dereferences below valid.
    if (!*component) *component = "*";
  }
  if (is_special_scheme(*processed_init.protocol)) {
    auto port = default_port(*processed_init.protocol);
    // A parsed URL carries no port when it is the scheme's default, so a pattern of "https" with
    // port "443" could not match unless its port became "". The scheme is compared as literal text
    // here: "http{s}?" keeps its port.
    if (port && *processed_init.port == std::to_string(*port)) processed_init.port = "";
  }
  apply_options(processed_init, options);

  auto components = std::make_shared<UrlPattern::Components>();
  // Compiled before the pathname, whose branch below tests this expression. The components from
  // here to the port do not receive options.ignore_case.
  components->protocol = compile_a_component(*processed_init.protocol, canonicalize_a_protocol,
                                             default_part_options(), "protocol");
  components->username = compile_a_component(*processed_init.username, canonicalize_a_username,
                                             default_part_options(), "username");
  components->password = compile_a_component(*processed_init.password, canonicalize_a_password,
                                             default_part_options(), "password");
  if (hostname_pattern_is_an_ipv6_address(*processed_init.hostname)) {
    components->hostname =
        compile_a_component(*processed_init.hostname, canonicalize_an_ipv6_hostname,
                            hostname_part_options(), "hostname");
  } else {
    components->hostname = compile_a_component(
        *processed_init.hostname, canonicalize_a_hostname, hostname_part_options(), "hostname");
  }
  components->port = compile_a_component(*processed_init.port,
                                         [](std::string_view value) {
                                           return canonicalize_a_port(value);
                                         },
                                         default_part_options(), "port");
  PartOptions compile_options = default_part_options();
  compile_options.ignore_case = options.ignore_case;
  // Special schemes have hierarchical paths, compiled with the pathname options; for other
  // protocols the path is an opaque string under the default options. A "*" protocol takes the
  // first branch, since it accepts "http".
  if (protocol_component_matches_a_special_scheme(components->protocol)) {
    PartOptions path_compile_options = pathname_part_options();
    path_compile_options.ignore_case = options.ignore_case;
    components->pathname = compile_a_component(
        *processed_init.pathname, canonicalize_a_pathname, path_compile_options, "pathname");
  } else {
    components->pathname = compile_a_component(
        *processed_init.pathname, canonicalize_an_opaque_pathname, compile_options, "pathname");
  }
  components->search = compile_a_component(*processed_init.search, canonicalize_a_search,
                                           compile_options, "search");
  components->hash =
      compile_a_component(*processed_init.hash, canonicalize_a_hash, compile_options, "hash");
  return components;
}

// Regexp::exec searches forward instead of demanding a full match, so covering the whole component
// depends on anchors in the generated expression.
std::optional<UrlPatternComponentResult> match_component(const CompiledComponent& component,
                                                         const std::string& input) {
  auto exec_result = component.regular_expression.exec(to_code_points(input));
  if (!exec_result) return std::nullopt;
  UrlPatternComponentResult result;
  result.input = input;
  for (std::size_t index = 0; index < component.group_name_list.size(); ++index) {
    // Capture 0 is the whole match, hence the shift by one: names 0 and 1 read captures 1 and 2. A
    // group that took no part stays in the list without a value, which keeps it distinct from one
    // that matched "".
    const auto& value = index + 1 < exec_result->size() ? (*exec_result)[index + 1] : std::nullopt;
    result.groups.emplace_back(component.group_name_list[index],
                               value ? std::optional<std::string>(to_utf8(*value)) : std::nullopt);
  }
  return result;
}

// The component values of a URL.
ProcessedInit components_of(const UrlRecord& url) {
  ProcessedInit values;
  values.protocol = url.scheme;
  values.username = url.username;
  values.password = url.password;
  // An absent host, port, query or fragment becomes "", so a pattern cannot tell a URL with an
  // empty query from one with none.
  values.hostname = url.host.value_or("");
  values.port = url.port ? std::to_string(*url.port) : "";
  values.pathname = url.path;
  values.search = url.query.value_or("");
  values.hash = url.fragment.value_or("");
  return values;
}

std::optional<UrlPatternResult> match(const UrlPattern::Components& pattern,
                                      const ProcessedInit& values) {
  UrlPatternResult result;
  const std::array<std::pair<const CompiledComponent*, UrlPatternComponentResult*>, 8> pairs{{
      {&pattern.protocol, &result.protocol},
      {&pattern.username, &result.username},
      {&pattern.password, &result.password},
      {&pattern.hostname, &result.hostname},
      {&pattern.port, &result.port},
      {&pattern.pathname, &result.pathname},
      {&pattern.search, &result.search},
      {&pattern.hash, &result.hash},
  }};
  // Must list the components in the same order as `pairs`, since the loop joins the two arrays by
  // index.
  const std::array<const std::optional<std::string>*, 8> inputs{
      &values.protocol, &values.username, &values.password, &values.hostname,
      &values.port,     &values.pathname, &values.search,   &values.hash};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto component_result = match_component(*pairs[i].first, inputs[i]->value_or(""));
    if (!component_result) return std::nullopt;
    *pairs[i].second = std::move(*component_result);
  }
  return result;
}

}  // namespace

casement::Result<UrlPattern> UrlPattern::compile(std::string_view constructor_string,
                                                 const UrlPatternOptions& options,
                                                 std::optional<std::string_view> base_url) {
  try {
    UrlPatternInit init = parse_a_constructor_string(constructor_string);
    // Without a base nothing could supply the missing protocol, and create would turn it into "*".
    // The init overload makes no such check and does accept any protocol then.
    if (!base_url && !init.protocol) {
      return casement::make_error("pattern \"" + std::string(constructor_string) +
                                  "\": relative pattern without a base URL");
    }
    if (base_url) init.base_url = std::string(*base_url);
    return UrlPattern(create(init, options));
  } catch (const PatternError& error) {
    return casement::make_error(error.message);
  }
}

casement::Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init,
                                                 const UrlPatternOptions& options) {
  try {
    return UrlPattern(create(init, options));
  } catch (const PatternError& error) {
    return casement::make_error(error.message);
  }
}

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  return match(*components_, components_of(url.record()));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base_url) const {
  std::optional<UrlRecord> base;
  if (base_url) {
    // A base that does not parse means no match, even when the input is absolute and would not
    // need it.
    base = basic_url_parser(*base_url, nullptr);
    if (!base) return std::nullopt;
  }
  auto url = basic_url_parser(input, base ? &*base : nullptr);
  if (!url) return std::nullopt;
  return match(*components_, components_of(*url));
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  ProcessedInit values;
  try {
    // Starts from empty strings where create starts from absent values, so a component that
    // neither the input nor its base supplies is matched as "" and not as a wildcard.
    ProcessedInit empty{"", "", "", "", "", "", "", ""};
    values = process_a_urlpatterninit(input, InitType::url, empty);
  } catch (const PatternError&) {
    return std::nullopt;
  }
  return match(*components_, values);
}

// This accessor and those below return the normalised pattern, not the text given to compile: an
// omitted component reads "*". The reference points into the shared components and lasts as long
// as they do.
const std::string& UrlPattern::protocol() const { return components_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return components_->username.pattern_string; }
const std::string& UrlPattern::password() const { return components_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return components_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return components_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return components_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return components_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return components_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  const Components& c = *components_;
  return c.protocol.has_regexp_groups || c.username.has_regexp_groups ||
         c.password.has_regexp_groups || c.hostname.has_regexp_groups ||
         c.port.has_regexp_groups || c.pathname.has_regexp_groups ||
         c.search.has_regexp_groups || c.hash.has_regexp_groups;
}

}  // namespace casement::url
