#pragma once
// A backtracking matcher for ECMAScript regular expressions with the "v"
// flag (and "i" on request): the dialect URL patterns compile to. Works on
// code points. Lookbehind, named back-references, \p{...} and \q{...} are
// refused as unsupported.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::url {

class Regexp {
 public:
  // Element 0 is the whole match; the others are the capture groups in order,
  // nothing for a group that took no part in the match.
  using Captures = std::vector<std::optional<std::u32string>>;

  static std::optional<Regexp> compile(std::u32string_view pattern, bool ignore_case,
                                       std::string* error = nullptr);

  // RegExpBuiltinExec from lastIndex 0: the first match, searching forward.
  std::optional<Captures> exec(std::u32string_view input) const;
  bool test(std::u32string_view input) const { return exec(input).has_value(); }
  std::size_t capture_count() const { return capture_count_; }

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
  std::size_t capture_count_ = 0;
  bool ignore_case_ = false;
};

}  // namespace casement::url
