#pragma once
// URL patterns (WHATWG URL Pattern Standard): compiled from the constructor
// string form or an init record, matched against URLs.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casement/result.hpp"
#include "casement/url/url.hpp"

namespace casement::url {

// Compile-time changes for the permission gate; all off means the plain standard.
struct UrlPatternOptions {
  // A pattern whose search part is absent or empty matches any search.
  bool any_search_when_empty = false;
  // A pattern whose fragment is absent or empty matches any fragment.
  bool any_hash_when_empty = false;
  // A pattern whose path is absent, empty or "/" matches any path.
  bool any_path_when_root = false;
  // The standard's ignoreCase option.
  bool ignore_case = false;
};

// The URLPatternInit dictionary: absent members are nothing.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
};

struct UrlPatternComponentResult {
  std::string input;
  // Group names in pattern order; nothing for a group that did not take part.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class UrlPattern {
 public:
  // From the constructor string; `base_url` resolves what the string leaves out.
  static casement::Result<UrlPattern> compile(std::string_view constructor_string,
                                              const UrlPatternOptions& options = {},
                                              std::optional<std::string_view> base_url =
                                                  std::nullopt);
  static casement::Result<UrlPattern> compile(const UrlPatternInit& init,
                                              const UrlPatternOptions& options = {});

  bool test(const Url& url) const { return exec(url).has_value(); }
  std::optional<UrlPatternResult> exec(const Url& url) const;
  // A URL string, parsed against `base_url`; a string that does not parse matches nothing.
  std::optional<UrlPatternResult> exec(std::string_view input,
                                       std::optional<std::string_view> base_url =
                                           std::nullopt) const;
  // An init record, canonicalised; one that cannot be canonicalised matches nothing.
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The component pattern strings, as normalised by compilation.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  bool has_regexp_groups() const;

  struct Components;

 private:
  explicit UrlPattern(std::shared_ptr<const Components> components)
      : components_(std::move(components)) {}
  std::shared_ptr<const Components> components_;
};

}  // namespace casement::url
