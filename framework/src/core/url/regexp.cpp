/*
 * Compiles a regular expression in the style of ECMAScript's v flag and runs it over code points
 * by backtracking. Regexp::compile lets Parser turn the pattern into a tree of Nodes, with
 * character classes already worked out as CharSets; a SyntaxError thrown anywhere in the parser
 * ends up there as an empty result. Regexp::exec walks that tree with a new Matcher for each start
 * position. The Matcher passes the rest of the pattern along as a continuation, so a node succeeds
 * only if everything after it succeeds too. Capture numbers given out by the parser index the
 * Matcher's capture table, and limits on depth and steps end a match that grows too costly.
 */
#include "regexp.hpp"

#include <unicase.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace casement::url {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A set of code points as sorted, disjoint, non-adjacent ranges.
class CharSet {
 public:
  void add(char32_t lo, char32_t hi) {
    ranges_.emplace_back(lo, hi);
    normalize();
  }
  void add(const CharSet& other) {
    ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
    normalize();
  }
  // Walks the gaps between the ranges, which works only because they are sorted and disjoint. For
  // the digits it gives 0..0x2F and 0x3A..0x10FFFF; for an empty set it gives every code point.
  CharSet complement() const {
    CharSet out;
    char32_t next = 0;
    for (auto [lo, hi] : ranges_) {
      if (lo > next) out.ranges_.emplace_back(next, lo - 1);
      next = hi + 1;
    }
    if (next <= kMaxCodePoint) out.ranges_.emplace_back(next, kMaxCodePoint);
    return out;
  }
  CharSet intersect(const CharSet& other) const {
    CharSet out;
    for (auto [a_lo, a_hi] : ranges_) {
      for (auto [b_lo, b_hi] : other.ranges_) {
        char32_t lo = std::max(a_lo, b_lo);
        char32_t hi = std::min(a_hi, b_hi);
        if (lo <= hi) out.ranges_.emplace_back(lo, hi);
      }
    }
    // The pairs are collected in the order of the two loops, so the invariant is restored once at
    // the end.
    out.normalize();
    return out;
  }
  CharSet subtract(const CharSet& other) const { return intersect(other.complement()); }
  bool contains(char32_t c) const {
    // Finds the first range that starts after c, so the one before it is the only candidate. This
    // needs disjoint ranges: with 0..9 and 2..3 side by side, 5 would be looked up in 2..3 and
    // missed.
    auto it = std::upper_bound(ranges_.begin(), ranges_.end(), c,
                               [](char32_t v, const auto& r) { return v < r.first; });
    return it != ranges_.begin() && std::prev(it)->second >= c;
  }

 private:
  void normalize() {
    std::sort(ranges_.begin(), ranges_.end());
    std::vector<std::pair<char32_t, char32_t>> merged;
    for (auto r : ranges_) {
      // The + 1 also joins ranges that merely touch, so 0..5 and 6..9 become 0..9. Taking the
      // larger end matters when a range lies wholly inside the previous one.
      if (!merged.empty() && r.first <= merged.back().second + 1) {
        merged.back().second = std::max(merged.back().second, r.second);
      } else {
        merged.push_back(r);
      }
    }
    ranges_ = std::move(merged);
  }
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

CharSet digit_set() {
  CharSet s;
  s.add('0', '9');
  return s;
}

CharSet word_set() {
  CharSet s;
  s.add('0', '9');
  s.add('A', 'Z');
  s.add('a', 'z');
  s.add('_', '_');
  return s;
}

CharSet space_set() {
  CharSet s;
  for (char32_t c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0xA0u, 0x1680u, 0x2028u, 0x2029u,
                     0x202Fu, 0x205Fu, 0x3000u, 0xFEFFu}) {
    s.add(c, c);
  }
  s.add(0x2000, 0x200A);
  return s;
}

// These are the characters that "." does not match. They play no part in "^" and "$", which test
// only the ends of the input.
bool is_line_terminator(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

}  // namespace

struct Regexp::Node {
  enum class Kind {
    empty,
    literal,
    text,  // a run of literals
    any,
    set,
    group,  // capture >= 0 captures; -1 does not
    alternation,
    sequence,
    repeat,
    line_start,
    line_end,
    word_boundary,
    not_word_boundary,
    lookahead,
    negative_lookahead,
    backreference,
  };
  Kind kind = Kind::empty;
  char32_t ch = 0;
  std::u32string text;
  CharSet set;
  std::vector<Node> children;
  // For a backreference this holds the number of the group it refers to.
  int capture = -1;
  std::size_t min = 0;
  std::size_t max = 0;
  bool greedy = true;
  // Capture groups inside this node (for resetting them on each repetition).
  std::size_t first_capture = 0;
  // The groups inside are numbered first_capture + 1 to end_capture, both included. In
  // "(a)(b(c))*" the repeated atom has 1 and 3, so each round resets captures 2 and 3.
  std::size_t end_capture = 0;
};

namespace {

using Node = Regexp::Node;

struct SyntaxError {
  std::string message;
};

// Recursive descent over the pattern, following the grammar of ECMAScript's
// Pattern with the [UnicodeSetsMode] parameter.
class Parser {
 public:
  explicit Parser(std::u32string_view pattern) : p_(pattern) {}

  Node parse() {
    Node root = disjunction();
    // disjunction stops only at the end or at a ")" it did not open, so anything left here is a
    // stray bracket.
    if (!at_end()) fail("unmatched ')'");
    // Checked after the whole pattern is read, because a back-reference may stand before its
    // group, as in "\1(a)".
    for (std::size_t ref : backreferences_) {
      if (ref > capture_count_) fail("back-reference to a missing group");
    }
    return root;
  }
  std::size_t capture_count() const { return capture_count_; }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw SyntaxError{message + " at index " + std::to_string(i_)};
  }
  bool at_end() const { return i_ >= p_.size(); }
  char32_t peek(std::size_t ahead = 0) const {
    // The value past the end is larger than any code point, so comparisons with it fail and
    // callers can look ahead without checking the length.
    return i_ + ahead < p_.size() ? p_[i_ + ahead] : 0xFFFFFFFF;
  }
  bool eat(char32_t c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }

  Node disjunction() {
    std::size_t first_capture = capture_count_;
    std::vector<Node> alternatives;
    alternatives.push_back(alternative());
    while (eat('|')) alternatives.push_back(alternative());
    Node node;
    // A single alternative is returned directly, without an alternation node around it, which
    // saves the matcher one level of depth. An empty pattern becomes a sequence without children,
    // which matches the empty string.
    if (alternatives.size() == 1) {
      node = std::move(alternatives[0]);
    } else {
      node.kind = Node::Kind::alternation;
      node.children = std::move(alternatives);
    }
    node.first_capture = first_capture;
    node.end_capture = capture_count_;
    return node;
  }

  Node alternative() {
    Node node;
    node.kind = Node::Kind::sequence;
    while (!at_end() && peek() != '|' && peek() != ')') {
      Node next = term();
      // Adjacent literals become one text node, which keeps matching shallow.
      if (next.kind == Node::Kind::literal && !node.children.empty() &&
          (node.children.back().kind == Node::Kind::literal ||
           node.children.back().kind == Node::Kind::text)) {
        Node& previous = node.children.back();
        if (previous.kind == Node::Kind::literal) {
          previous.kind = Node::Kind::text;
          previous.text = std::u32string(1, previous.ch);
        }
        previous.text += next.ch;
        continue;
      }
      node.children.push_back(std::move(next));
    }
    return node;
  }

  Node term() {
    std::size_t first_capture = capture_count_;
    // Assertions.
    if (eat('^')) return simple(Node::Kind::line_start);
    if (eat('$')) return simple(Node::Kind::line_end);
    // "\b" and "\B" have to be caught here, because outside a class character_escape refuses both
    // letters.
    if (peek() == '\\' && peek(1) == 'b') {
      i_ += 2;
      return simple(Node::Kind::word_boundary);
    }
    if (peek() == '\\' && peek(1) == 'B') {
      i_ += 2;
      return simple(Node::Kind::not_word_boundary);
    }
    // Lookaheads return without going through quantifier, so a "*" after "(?=a)" is read as the
    // start of a new term and fails with "nothing to repeat".
    if (peek() == '(' && peek(1) == '?' && (peek(2) == '=' || peek(2) == '!')) {
      bool negative = peek(2) == '!';
      i_ += 3;
      Node inner = disjunction();
      if (!eat(')')) fail("missing ')'");
      Node node;
      node.kind = negative ? Node::Kind::negative_lookahead : Node::Kind::lookahead;
      node.children.push_back(std::move(inner));
      node.first_capture = first_capture;
      node.end_capture = capture_count_;
      return node;
    }
    if (peek() == '(' && peek(1) == '?' && peek(2) == '<' && (peek(3) == '=' || peek(3) == '!')) {
      fail("lookbehind is not supported");
    }
    Node atom_node = atom();
    // capture_count_ before and after the atom gives the range of groups inside it, which
    // quantifier copies to the repeat node for match_repeat to reset.
    atom_node.first_capture = first_capture;
    atom_node.end_capture = capture_count_;
    return quantifier(std::move(atom_node));
  }

  Node simple(Node::Kind kind) {
    Node node;
    node.kind = kind;
    if (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{') {
      fail("nothing to repeat");
    }
    return node;
  }

  Node quantifier(Node atom_node) {
    std::size_t min = 0;
    std::size_t max = 0;
    if (eat('*')) {
      min = 0;
      max = kUnbounded;
    } else if (eat('+')) {
      min = 1;
      max = kUnbounded;
    } else if (eat('?')) {
      min = 0;
      max = 1;
    } else if (peek() == '{') {
      ++i_;
      auto lower = decimal();
      if (!lower) fail("incomplete quantifier");
      min = *lower;
      // Without a comma, min and max are equal: "{3}" is 3 to 3, "{3,}" is 3 to unbounded, and
      // "{,3}" is refused because the lower bound is missing.
      max = min;
      if (eat(',')) {
        auto upper = decimal();
        max = upper ? *upper : kUnbounded;
      }
      if (!eat('}')) fail("incomplete quantifier");
      if (max < min) fail("numbers out of order in quantifier");
    } else {
      return atom_node;
    }
    Node node;
    node.kind = Node::Kind::repeat;
    node.min = min;
    node.max = max;
    // A "?" right after the quantifier makes it lazy. A second "*" as in "a**" is left for the
    // next term, which rejects it.
    node.greedy = !eat('?');
    node.first_capture = atom_node.first_capture;
    node.end_capture = atom_node.end_capture;
    node.children.push_back(std::move(atom_node));
    return node;
  }

  std::optional<std::size_t> decimal() {
    std::size_t start = i_;
    std::size_t value = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      // Large numbers are capped at 2^30 instead of refused. The cap also lets a back-reference
      // number fit in the int that atom_escape stores.
      value = std::min<std::size_t>(value * 10 + (peek() - '0'), 1u << 30);
      ++i_;
    }
    if (i_ == start) return std::nullopt;
    return value;
  }

  Node atom() {
    char32_t c = peek();
    if (c == '.') {
      ++i_;
      Node node;
      node.kind = Node::Kind::any;
      return node;
    }
    if (c == '(') {
      ++i_;
      Node node;
      node.kind = Node::Kind::group;
      if (eat('?')) {
        if (eat(':')) {
          node.capture = -1;
        } else if (eat('<')) {
          // A named group: the name is only checked for shape.
          std::size_t start = i_;
          while (!at_end() && peek() != '>') ++i_;
          if (i_ == start || !eat('>')) fail("invalid capture group name");
          // The number is taken before the body is parsed, so groups count by their opening
          // bracket: in "((a)b)" the outer group is 1 and the inner one is 2.
          node.capture = static_cast<int>(++capture_count_);
        } else {
          fail("invalid group");
        }
      } else {
        node.capture = static_cast<int>(++capture_count_);
      }
      node.children.push_back(disjunction());
      if (!eat(')')) fail("missing ')'");
      return node;
    }
    if (c == '[') {
      ++i_;
      Node node;
      node.kind = Node::Kind::set;
      node.set = class_contents();
      return node;
    }
    if (c == '\\') {
      ++i_;
      return atom_escape();
    }
    if (c == '*' || c == '+' || c == '?') fail("nothing to repeat");
    if (c == '{' || c == '}' || c == ']' || c == ')') fail("lone quantifier bracket");
    ++i_;
    Node node;
    node.kind = Node::Kind::literal;
    node.ch = c;
    return node;
  }

  Node atom_escape() {
    char32_t c = peek();
    if (c >= '1' && c <= '9') {
      // The first digit was just checked, so decimal has a value here. All following digits belong
      // to the number: "\12" means group 12, and parse fails if there are fewer groups.
      std::size_t n = *decimal();
      backreferences_.push_back(n);
      Node node;
      node.kind = Node::Kind::backreference;
      node.capture = static_cast<int>(n);
      return node;
    }
    if (c == 'k') fail("named back-references are not supported");
    if (auto set = class_escape()) {
      Node node;
      node.kind = Node::Kind::set;
      node.set = *set;
      return node;
    }
    Node node;
    node.kind = Node::Kind::literal;
    node.ch = character_escape(false);
    return node;
  }

  // \d \D \w \W \s \S; \p and \P are refused.
  std::optional<CharSet> class_escape() {
    char32_t c = peek();
    CharSet set;
    switch (c) {
      case 'd': set = digit_set(); break;
      case 'D': set = digit_set().complement(); break;
      case 'w': set = word_set(); break;
      case 'W': set = word_set().complement(); break;
      case 's': set = space_set(); break;
      case 'S': set = space_set().complement(); break;
      case 'p':
      case 'P': fail("Unicode property escapes are not supported");
      // Nothing has been consumed at this point, so the caller can try the same character as a
      // character_escape.
      default: return std::nullopt;
    }
    ++i_;
    return set;
  }

  // CharacterEscape in Unicode mode; `in_class` allows the extra escapes of a class set.
  char32_t character_escape(bool in_class) {
    if (at_end()) fail("\\ at end of pattern");
    char32_t c = p_[i_++];
    switch (c) {
      case 'f': return 0x0C;
      case 'n': return 0x0A;
      case 'r': return 0x0D;
      case 't': return 0x09;
      case 'v': return 0x0B;
      case 'c': {
        char32_t letter = peek();
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
          ++i_;
          // Upper and lower case give the same control code: "J" is 74 and "j" is 106, and both
          // leave 10, the line feed.
          return letter % 32;
        }
        fail("invalid control escape");
      }
      case '0':
        // A digit after "\0" would look like an octal escape, so "\01" is an error instead of NUL
        // followed by "1".
        if (peek() >= '0' && peek() <= '9') fail("invalid decimal escape");
        return 0;
      case 'x': {
        auto value = hex_digits(2);
        if (!value) fail("invalid hexadecimal escape");
        return *value;
      }
      case 'u': {
        if (eat('{')) {
          std::size_t start = i_;
          char32_t value = 0;
          while (!at_end() && is_hex(peek())) {
            value = value * 16 + hex(p_[i_++]);
            // Checking after each digit keeps value small enough that the next multiplication
            // cannot wrap around, however many digits follow. Leading zeros are allowed.
            if (value > kMaxCodePoint) fail("invalid Unicode escape");
          }
          if (i_ == start || !eat('}')) fail("invalid Unicode escape");
          return value;
        }
        auto value = hex_digits(4);
        if (!value) fail("invalid Unicode escape");
        return *value;
      }
      default: break;
    }
    static constexpr std::u32string_view kSyntax = U"^$\\.*+?()[]{}|/";
    if (kSyntax.find(c) != std::u32string_view::npos) return c;
    if (in_class) {
      static constexpr std::u32string_view kReservedPunctuators = U"&-!#%,:;<=>@`~";
      if (kReservedPunctuators.find(c) != std::u32string_view::npos) return c;
      if (c == 'b') return 0x08;
    }
    // Steps back so that the index in the message points at the refused character and not behind
    // it.
    --i_;
    fail("invalid escape");
  }

  static bool is_hex(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  static char32_t hex(char32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
  }
  std::optional<char32_t> hex_digits(std::size_t count) {
    char32_t value = 0;
    for (std::size_t k = 0; k < count; ++k) {
      // Some digits may already be consumed when this returns nothing, so callers must fail and
      // not try another reading.
      if (!is_hex(peek())) return std::nullopt;
      value = value * 16 + hex(p_[i_++]);
    }
    return value;
  }

  // ClassContents with the v flag: a union, an intersection (&&) or a
  // subtraction (--) of operands; consumes the closing "]".
  CharSet class_contents() {
    bool negated = eat('^');
    CharSet result;
    // "[]" matches no character at all and "[^]" matches every one, line terminators included.
    if (eat(']')) return negated ? result.complement() : result;
    CharSet first = class_operand_or_range(true);
    // The operator after the first operand fixes the kind of the class. One level cannot mix "&&"
    // with "--" or with a plain union; a nested class is needed for that.
    if (peek() == '&' && peek(1) == '&') {
      result = first;
      while (peek() == '&' && peek(1) == '&') {
        i_ += 2;
        if (peek() == '&') fail("invalid set operation");
        result = result.intersect(class_operand_or_range(false));
      }
    } else if (peek() == '-' && peek(1) == '-') {
      result = first;
      while (peek() == '-' && peek(1) == '-') {
        i_ += 2;
        // Operands apply from left to right. "[a-z--[aeiou]]" starts with a..z and ends as b..d,
        // f..h, j..n, p..t and v..z.
        result = result.subtract(class_operand_or_range(false));
      }
    } else {
      result = first;
      while (!at_end() && peek() != ']') {
        if ((peek() == '&' && peek(1) == '&') || (peek() == '-' && peek(1) == '-')) {
          fail("invalid set operation in a union");
        }
        result.add(class_operand_or_range(true));
      }
    }
    if (!eat(']')) fail("unterminated character class");
    // Negation comes last and covers the result of the whole class, so "[^\w--\d]" is the
    // complement of the word characters without digits.
    return negated ? result.complement() : result;
  }

  // A nested class, a class escape, or a character with an optional range.
  CharSet class_operand_or_range(bool allow_range) {
    if (at_end()) fail("unterminated character class");
    if (eat('[')) return class_contents();
    if (peek() == '\\') {
      ++i_;
      if (peek() == 'q') fail("class string disjunctions are not supported");
      if (auto set = class_escape()) return *set;
      // Steps back to the backslash, because class_set_character expects to read it itself before
      // it calls character_escape.
      --i_;
    }
    char32_t lo = class_set_character();
    CharSet set;
    // The test for a second "-" leaves "a--b" to class_contents as a subtraction. A single "-"
    // before "]" is not a literal: "[a-]" tries to read "]" as the upper end and fails.
    if (allow_range && peek() == '-' && peek(1) != '-') {
      ++i_;
      char32_t hi = class_set_character();
      if (hi < lo) fail("range out of order in character class");
      set.add(lo, hi);
      return set;
    }
    set.add(lo, lo);
    return set;
  }

  char32_t class_set_character() {
    if (at_end()) fail("unterminated character class");
    char32_t c = peek();
    if (c == '\\') {
      ++i_;
      return character_escape(true);
    }
    static constexpr std::u32string_view kSetSyntax = U"()[]{}/-\\|";
    if (kSetSyntax.find(c) != std::u32string_view::npos) fail("invalid character in class");
    static constexpr std::u32string_view kDoubles = U"&!#$%*+,.:;<=>?@^`~";
    // Only a doubled punctuator is refused, so "[+]" is fine and "[++]" is an error. "&&" is
    // caught here too when it stands where an operand should be.
    if (kDoubles.find(c) != std::u32string_view::npos && peek(1) == c) {
      fail("reserved double punctuator in class");
    }
    ++i_;
    return c;
  }

  std::u32string_view p_;
  std::size_t i_ = 0;
  std::size_t capture_count_ = 0;
  std::vector<std::size_t> backreferences_;
};

// Backtracking matcher in continuation-passing style.
class Matcher {
 public:
  using Cont = std::function<bool(std::size_t)>;

  // The table has one slot more than there are groups, so that group numbers can be used as
  // indexes; slot 0 stays unset because exec records the whole match itself. The input is only
  // viewed and must outlive the matcher.
  Matcher(std::u32string_view input, std::size_t capture_count, bool ignore_case)
      : input_(input),
        captures_(capture_count + 1, {kNone, kNone}),
        ignore_case_(ignore_case),
        max_steps_(kBaseSteps + kStepsPerCodePoint * input.size()) {}

  // Returns true only if the node matches at pos and cont accepts the position behind it.
  // Returning false makes the caller try its next choice. Once aborted_ is set, each further call
  // fails at once, so the whole search unwinds quickly.
  bool match(const Node& node, std::size_t pos, const Cont& cont) {
    // Matching fails closed once it gets too deep or too long: a hostile input
    // never overflows the stack or spins for ever.
    if (aborted_ || ++steps_ > max_steps_ || depth_ >= kMaxDepth) {
      aborted_ = true;
      return false;
    }
    // Continuations run inside this call, so depth grows with the nodes matched so far and not
    // just with the nesting of the pattern. Each round of "(?:ab)*" holds three levels (group,
    // sequence, text), so about 330 rounds reach the limit, while "a*" stays flat through
    // match_simple_repeat.
    DepthGuard guard(depth_);
    switch (node.kind) {
      case Node::Kind::empty:
        return cont(pos);
      case Node::Kind::literal:
        if (pos < input_.size() && same(input_[pos], node.ch)) return cont(pos + 1);
        return false;
      case Node::Kind::text:
        if (pos + node.text.size() > input_.size()) return false;
        for (std::size_t k = 0; k < node.text.size(); ++k) {
          if (!same(input_[pos + k], node.text[k])) return false;
        }
        return cont(pos + node.text.size());
      case Node::Kind::any:
        if (pos < input_.size() && !is_line_terminator(input_[pos])) return cont(pos + 1);
        return false;
      case Node::Kind::set:
        if (pos < input_.size() && in_set(node.set, input_[pos])) return cont(pos + 1);
        return false;
      case Node::Kind::sequence:
        return match_sequence(node, 0, pos, cont);
      case Node::Kind::alternation:
        // The first alternative with which the rest of the pattern also matches wins, even if a
        // later one would match more text: "a|ab" on "ab" yields "a".
        for (const Node& alternative : node.children) {
          if (match(alternative, pos, cont)) return true;
        }
        return false;
      case Node::Kind::group: {
        if (node.capture < 0) return match(node.children[0], pos, cont);
        auto index = static_cast<std::size_t>(node.capture);
        return match(node.children[0], pos, [&, index, pos](std::size_t end) {
          // The capture is set before the rest of the pattern runs, so that back-references can
          // see it, and put back if the rest fails, so that the next choice does not see a stale
          // value. The references held by the lambda stay valid because it is called only while
          // this frame is on the stack.
          auto saved = captures_[index];
          captures_[index] = {pos, end};
          if (cont(end)) return true;
          captures_[index] = saved;
          return false;
        });
      }
      case Node::Kind::repeat:
        // Only atoms that consume exactly one code point qualify, since the fast path turns a
        // repeat count directly into a position.
        if (is_single_character(node.children[0])) return match_simple_repeat(node, pos, cont);
        return match_repeat(node, 0, pos, cont);
      case Node::Kind::line_start:
        return pos == 0 && cont(pos);
      case Node::Kind::line_end:
        return pos == input_.size() && cont(pos);
      case Node::Kind::word_boundary:
      case Node::Kind::not_word_boundary: {
        bool a = pos > 0 && is_word(input_[pos - 1]);
        bool b = pos < input_.size() && is_word(input_[pos]);
        bool boundary = a != b;
        return (boundary == (node.kind == Node::Kind::word_boundary)) && cont(pos);
      }
      case Node::Kind::lookahead: {
        auto saved = captures_;
        // The inner continuation accepts any end, so the first way to match the lookahead is final
        // and is not revisited if the rest fails. Its captures stay set for the rest, which starts
        // again at pos.
        if (!match(node.children[0], pos, [](std::size_t) { return true; })) return false;
        if (cont(pos)) return true;
        captures_ = saved;
        return false;
      }
      case Node::Kind::negative_lookahead: {
        auto saved = captures_;
        bool matched = match(node.children[0], pos, [](std::size_t) { return true; });
        // Restored even after an inner match, because groups inside a negative lookahead must not
        // be visible outside it.
        captures_ = saved;
        return !matched && cont(pos);
      }
      case Node::Kind::backreference: {
        auto [start, end] = captures_[static_cast<std::size_t>(node.capture)];
        // A group that has not taken part matches the empty string here: "(a)|b\1" matches "b".
        if (start == kNone) return cont(pos);
        std::size_t length = end - start;
        if (pos + length > input_.size()) return false;
        for (std::size_t k = 0; k < length; ++k) {
          if (!same(input_[pos + k], input_[start + k])) return false;
        }
        return cont(pos + length);
      }
    }
    return false;
  }

  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::pair<std::size_t, std::size_t>>& captures() { return captures_; }
  bool aborted() const { return aborted_; }

 private:
  static constexpr std::size_t kMaxDepth = 1000;
  // A budget of steps that grows with the input: enough for any linear walk
  // over it, and small on the short inputs where backtracking explodes.
  static constexpr std::size_t kBaseSteps = 20'000;
  // With 10 code points the budget is 20,000 + 320 steps. exec makes a new Matcher for each start
  // position, so the budget applies to each start and not to the whole search.
  static constexpr std::size_t kStepsPerCodePoint = 32;

  struct DepthGuard {
    explicit DepthGuard(std::size_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    std::size_t& depth_;
  };

  // Whether a node matches exactly one code point, and if so whether it matches `c`.
  static bool is_single_character(const Node& node) {
    return node.kind == Node::Kind::literal || node.kind == Node::Kind::any ||
           node.kind == Node::Kind::set;
  }
  bool single_character_matches(const Node& node, char32_t c) const {
    switch (node.kind) {
      case Node::Kind::literal: return same(c, node.ch);
      case Node::Kind::any: return !is_line_terminator(c);
      case Node::Kind::set: return in_set(node.set, c);
      default: return false;
    }
  }

  // A repetition of a one-character atom, without recursion per character.
  bool match_simple_repeat(const Node& node, std::size_t pos, const Cont& cont) {
    const Node& atom = node.children[0];
    std::size_t available = 0;
    // Measures the longest possible run first, stopping at max. The loops below then only choose
    // how much of it to use, without testing any character again.
    while (pos + available < input_.size() && available < node.max &&
           single_character_matches(atom, input_[pos + available])) {
      ++available;
    }
    if (available < node.min) return false;
    if (node.greedy) {
      // The decrement happens after the test, so the body sees available down to min, both
      // included: 3 available with min 1 tries 3, 2, 1. This form also works with min 0, where an
      // unsigned "count >= 0" would never end.
      for (std::size_t count = available + 1; count-- > node.min;) {
        if (cont(pos + count)) return true;
        // After an abort the shorter lengths would fail as well, so the loop stops at once.
        if (aborted_) return false;
      }
      return false;
    }
    for (std::size_t count = node.min; count <= available; ++count) {
      if (cont(pos + count)) return true;
      if (aborted_) return false;
    }
    return false;
  }

  bool match_sequence(const Node& node, std::size_t index, std::size_t pos, const Cont& cont) {
    if (index == node.children.size()) return cont(pos);
    // Each child gets a continuation that matches the next one, so a failure late in the sequence
    // falls back into the earlier children, which can then offer another end position.
    return match(node.children[index], pos, [&, index](std::size_t next) {
      return match_sequence(node, index + 1, next, cont);
    });
  }

  bool match_repeat(const Node& node, std::size_t count, std::size_t pos, const Cont& cont) {
    if (count >= node.max) return cont(pos);
    const Node& atom = node.children[0];
    auto iterate = [&](const Cont& after) {
      // Captures inside the atom start undefined on every iteration.
      std::vector<std::pair<std::size_t, std::size_t>> saved(
          captures_.begin() + static_cast<std::ptrdiff_t>(node.first_capture) + 1,
          captures_.begin() + static_cast<std::ptrdiff_t>(node.end_capture) + 1);
      // Without this, "(?:(a)|b)*" on "ab" would still report "a" for group 1, although the last
      // round took the other branch. The old values come back if the round fails.
      for (std::size_t k = node.first_capture + 1; k <= node.end_capture; ++k) {
        captures_[k] = {kNone, kNone};
      }
      if (match(atom, pos, after)) return true;
      std::copy(saved.begin(), saved.end(),
                captures_.begin() + static_cast<std::ptrdiff_t>(node.first_capture) + 1);
      return false;
    };
    // Required rounds go on even when they consume nothing, so "(?:a*){3}" can match the empty
    // string.
    if (count < node.min) {
      return iterate([&, count](std::size_t next) {
        return match_repeat(node, count + 1, next, cont);
      });
    }
    auto again = [&, count, pos](std::size_t next) {
      // Without this check "(?:a*)*" would repeat at the same position until a limit aborts the
      // match. Returning false makes the loop below fall back to cont(pos).
      if (next == pos) return false;  // an empty iteration ends the loop
      return match_repeat(node, count + 1, next, cont);
    };
    // Greedy tries one more round before the rest of the pattern, lazy tries the rest first.
    // Either way both paths are tried before the repeat fails.
    if (node.greedy) {
      if (iterate(again)) return true;
      return cont(pos);
    }
    if (cont(pos)) return true;
    return iterate(again);
  }

  static char32_t fold(char32_t c) { return uc_tolower(c); }
  bool same(char32_t a, char32_t b) const {
    return a == b || (ignore_case_ && fold(a) == fold(b));
  }
  bool in_set(const CharSet& set, char32_t c) const {
    if (set.contains(c)) return true;
    // Both cases of the character are looked up, as the set itself is not folded: "q" is found in
    // [A-Z] through "Q".
    return ignore_case_ && (set.contains(uc_tolower(c)) || set.contains(uc_toupper(c)));
  }
  // Word boundaries use ASCII only, the same characters as word_set for "\w"; the two have to stay
  // in step.
  static bool is_word(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }

  std::u32string_view input_;
  std::vector<std::pair<std::size_t, std::size_t>> captures_;
  bool ignore_case_;
  std::size_t depth_ = 0;
  std::size_t max_steps_;
  std::size_t steps_ = 0;
  bool aborted_ = false;
};

}  // namespace

std::optional<Regexp> Regexp::compile(std::u32string_view pattern, bool ignore_case,
                                      std::string* error) {
  try {
    Parser parser(pattern);
    Node root = parser.parse();
    // Built only after parse has succeeded, so a bad pattern yields no half-filled object. On
    // success *error is left as it was.
    Regexp regexp;
    regexp.root_ = std::make_shared<const Node>(std::move(root));
    regexp.capture_count_ = parser.capture_count();
    regexp.ignore_case_ = ignore_case;
    return regexp;
  } catch (const SyntaxError& e) {
    if (error != nullptr) *error = e.message;
    return std::nullopt;
  }
}

std::optional<Regexp::Captures> Regexp::exec(std::u32string_view input) const {
  // The start may equal the size, so that patterns matching the empty string, such as "$", can
  // succeed at the end and on empty input.
  for (std::size_t start = 0; start <= input.size(); ++start) {
    Matcher matcher(input, capture_count_, ignore_case_);
    std::size_t match_end = Matcher::kNone;
    bool matched = matcher.match(*root_, start, [&](std::size_t end) {
      match_end = end;
      return true;
    });
    // This test must come before matched is used. An abort inside a negative lookahead looks like
    // "no match" there and can turn into a success. The abort ends the whole search, and the
    // caller gets the same empty result as for no match.
    if (matcher.aborted()) return std::nullopt;
    if (!matched) continue;
    Captures result;
    result.emplace_back(input.substr(start, match_end - start));
    // Entry k belongs to group k, and entry 0 is the whole match. A group that took no part is
    // nullopt, which differs from a group that matched the empty string.
    for (std::size_t k = 1; k <= capture_count_; ++k) {
      auto [s, e] = matcher.captures()[k];
      if (s == Matcher::kNone) {
        result.emplace_back(std::nullopt);
      } else {
        result.emplace_back(input.substr(s, e - s));
      }
    }
    return result;
  }
  return std::nullopt;
}

}  // namespace casement::url
