/*
 * Parses a URL string into a record with the state machine of the URL Standard, either against an
 * optional base or, with a state override, to change one part of an existing record. preprocess()
 * first prepares the input, then Parser::run() walks it with one pointer while a shared buffer
 * gathers the current piece. States write finished pieces straight into the record, so a failed
 * run can leave it partly changed; the overload that returns an optional discards such a record.
 * Runs of ordinary characters are taken in bulk, not one per loop turn.
 */
#include "basic_url_parser.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "host.hpp"
#include "percent_encoding.hpp"

namespace casement::url {

// Takes both "C:" and "C|"; the path state rewrites the bar to a colon.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

namespace {

// The drive letter must be a whole segment: "C:/x" and a bare "C:" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// `lower` must already be in lower case, as only `a` is folded.
bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != lower[i]) return false;
  }
  return true;
}

// An encoded dot counts as a dot, so "%2E" is resolved just as "." is.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool includes_credentials(const UrlRecord& url) {
  return !url.username.empty() || !url.password.empty();
}

// The path is stored serialised: "" is the empty list, "/a/b" the list [a, b].
bool path_is_empty(const UrlRecord& url) { return url.path.empty(); }

std::string_view first_path_segment(const UrlRecord& url) {
  std::string_view path = url.path;
  if (path.empty()) return {};
  // The search starts at 1 to skip the leading slash: for "/C:/x" `next` is 3, and the two
  // characters "C:" are returned.
  auto next = path.find('/', 1);
  return path.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
}

bool path_has_one_segment(const UrlRecord& url) {
  return !url.path.empty() && url.path.find('/', 1) == std::string::npos;
}

// The URL Standard's "shorten a URL's path".
void shorten_path(UrlRecord& url) {
  // 2. A lone normalized Windows drive letter of a file URL stays.
  if (url.scheme == "file" && path_has_one_segment(url) &&
      is_normalized_windows_drive_letter(first_path_segment(url))) {
    return;
  }
  // 3. Remove url's path's last item, if any.
  auto last = url.path.rfind('/');
  // Cuts at the last slash: "/a/b" becomes "/a", and "/a" becomes "", the empty list.
  if (last != std::string::npos) url.path.resize(last);
}

void append_path_segment(UrlRecord& url, std::string_view segment) {
  url.path += '/';
  url.path += segment;
}

// Removes leading and trailing C0 controls and spaces (for a new record), all
// tabs and newlines, and replaces ill-formed UTF-8.
std::string_view preprocess(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  }
  // One pass: bit 1 marks a tab or newline, bit 2 a non-ASCII byte.
  static constexpr auto kFlags = [] {
    std::array<unsigned char, 256> flags{};
    flags['\t'] = flags['\n'] = flags['\r'] = 1;
    for (int b = 0x80; b < 0x100; ++b) flags[b] = 2;
    return flags;
  }();
  unsigned seen = 0;
  std::size_t i = 0;
  // Eight bytes at a time: a byte equal to tab, LF or CR, or with its high bit set.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  auto has_byte = [](std::uint64_t word, std::uint64_t byte) {
    // The XOR turns a matching byte into zero, and subtracting 1 from zero sets its high bit,
    // which ~x lets through because x had it clear. For a tab, 0x09 ^ 0x09 is 0x00, 0x00 - 0x01
    // gives 0xFF, and 0xFF & 0xFF & 0x80 is not zero.
    std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t word;
    // memcpy reads the eight bytes without asking for alignment, which a cast pointer would need.
    std::memcpy(&word, input.data() + i, 8);
    if ((word & kHighs) != 0 || has_byte(word, '\t') || has_byte(word, '\n') ||
        has_byte(word, '\r')) {
      // `i` stays at the start of this block, so the byte loop below classifies it and all that
      // follows; without a break that loop sees at most seven bytes.
      break;
    }
  }
  for (; i < input.size(); ++i) seen |= kFlags[static_cast<unsigned char>(input[i])];
  const bool has_tab_or_newline = (seen & 1) != 0;
  const bool has_non_ascii = (seen & 2) != 0;
  // Input that needs no change comes back as the same view, without a copy.
  if (!has_tab_or_newline && (!has_non_ascii || is_valid_utf8(input))) return input;
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) cleaned += c;
  }
  // Tabs and newlines go first, so a multi-byte character with a line feed inside it is joined
  // again before ill-formed bytes are replaced.
  storage = has_non_ascii ? to_valid_utf8(cleaned) : std::move(cleaned);
  // The result points into `storage`, which the caller must keep alive while it parses.
  return storage;
}

using ByteSet = std::array<bool, 256>;

constexpr ByteSet make_byte_set(std::string_view members) {
  ByteSet set{};
  for (char c : members) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// Code points that end a run inside a state, by [special][state override given].
constexpr ByteSet kAuthorityStops[2] = {make_byte_set("@/?#"), make_byte_set("@/?#\\")};
// Brackets end a host run so that the host state sees each one and can switch `inside_brackets`.
constexpr ByteSet kHostStops[2] = {make_byte_set(":/?#[]"), make_byte_set(":/?#[]\\")};
// With a state override "?" and "#" are no stops, so they become part of the segment.
constexpr ByteSet kPathStops[2][2] = {{make_byte_set("/?#"), make_byte_set("/")},
                                      {make_byte_set("/?#\\"), make_byte_set("/\\")}};

// The end of the run that starts at `from`: the first byte in `stops`, or the end.
std::ptrdiff_t run_end(std::string_view input, std::ptrdiff_t from, const ByteSet& stops) {
  auto end = static_cast<std::size_t>(from);
  while (end < input.size() && !stops[static_cast<unsigned char>(input[end])]) ++end;
  return static_cast<std::ptrdiff_t>(end);
}

struct Parser {
  std::string_view input;
  // Null for a parse without a base and for a state override. The relative states read it
  // unchecked, since the transitions into them require a base.
  const UrlRecord* base;
  UrlRecord& url;
  // Set to start in a given state and edit one part of `url`; unset for a whole URL.
  std::optional<ParserState> state_override;
  // Null when the caller does not want the reason.
  ParseFailure* failure;

  enum class Outcome { ok, failure };

  Outcome fail(std::string_view kind) {
    if (failure != nullptr) failure->kind = kind;
    return Outcome::failure;
  }

  bool remaining_starts_with(std::ptrdiff_t pointer, char c) const {
    auto next = static_cast<std::size_t>(pointer + 1);
    return next < input.size() && input[next] == c;
  }

  Outcome run();
};

Parser::Outcome Parser::run() {
  // 5-11. Initial state, buffer and flags.
  ParserState state = state_override.value_or(ParserState::scheme_start);
  std::string buffer;
  bool at_sign_seen = false;
  // True between "[" and "]", where a colon belongs to an IPv6 address and does not start the
  // port.
  bool inside_brackets = false;
  bool password_token_seen = false;
  // Signed, because a state that steps back from the first character leaves it at -1 until the
  // loop's increment.
  std::ptrdiff_t pointer = 0;
  const auto size = static_cast<std::ptrdiff_t>(input.size());

  // 12. Keep running the state machine; c is -1 for the EOF code point.
  bool special = is_special_scheme(url.scheme);
  // Keeps the cached `special` in step with the scheme. The stop tables and the query's encode set
  // are chosen by it, so states change the scheme only through here.
  auto set_scheme = [&](std::string_view scheme) {
    url.scheme = scheme;
    special = is_special_scheme(url.scheme);
  };

  // A state that leaves its character to the next state does --pointer, which the increment
  // undoes. There is also a turn with c == -1, in which states finish what they have buffered.
  for (;; ++pointer) {
    const int c = pointer < size ? static_cast<unsigned char>(input[pointer]) : -1;

    switch (state) {
      case ParserState::scheme_start:
        if (c != -1 && is_ascii_alpha(static_cast<char>(c))) {
          buffer += ascii_lower(static_cast<char>(c));
          state = ParserState::scheme;
        } else if (!state_override) {
          state = ParserState::no_scheme;
          --pointer;
        } else {
          return fail("invalid scheme");
        }
        break;

      case ParserState::scheme:
        if (c != -1 && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' ||
                        c == '.')) {
          buffer += ascii_lower(static_cast<char>(c));
        } else if (c == ':') {
          if (state_override) {
            // An override cannot cross between special and other schemes: "http" to "ftp" goes on,
            // while "http" to "foo" leaves the record as it is and still returns ok.
            if (is_special_scheme(url.scheme) != is_special_scheme(buffer)) return Outcome::ok;
            // A file URL has neither credentials nor a port, so a record with either keeps its
            // scheme.
            if ((includes_credentials(url) || url.port) && buffer == "file") return Outcome::ok;
            if (url.scheme == "file" && url.host && url.host->empty()) return Outcome::ok;
          }
          set_scheme(buffer);
          if (state_override) {
            // The port kept from the old scheme may be the new one's default: "http" with port
            // 443, changed to "https", loses it.
            if (url.port && url.port == default_port(url.scheme)) url.port.reset();
            return Outcome::ok;
          }
          buffer.clear();
          if (url.scheme == "file") {
            state = ParserState::file;
          } else if (is_special_scheme(url.scheme) && base != nullptr &&
                     base->scheme == url.scheme) {
            // With a base of the same special scheme "http:foo" can be a relative reference;
            // without one, "foo" is read as the authority.
            state = ParserState::special_relative_or_authority;
          } else if (is_special_scheme(url.scheme)) {
            state = ParserState::special_authority_slashes;
          } else if (remaining_starts_with(pointer, '/')) {
            state = ParserState::path_or_authority;
            // Steps over the slash just looked at, so the next state starts with the character
            // after it.
            ++pointer;
          } else {
            // No slash follows the colon, as in "mailto:a@b": the path is one plain string and not
            // a list of segments.
            url.path.clear();
            url.opaque_path = true;
            state = ParserState::opaque_path;
          }
        } else if (!state_override) {
          buffer.clear();
          state = ParserState::no_scheme;
          // What was read is no scheme after all, as in "foo/bar". The increment makes the pointer
          // 0, and the whole input is read again as a relative reference.
          pointer = -1;
        } else {
          return fail("invalid scheme");
        }
        break;

      case ParserState::no_scheme:
        // An opaque base has no segments to resolve against, so only a fragment such as "#top" can
        // be joined to it.
        if (base == nullptr || (base->opaque_path && c != '#')) {
          return fail("relative URL without a base");
        } else if (base->opaque_path && c == '#') {
          set_scheme(base->scheme);
          url.path = base->path;
          url.opaque_path = true;
          url.query = base->query;
          url.fragment.emplace();
          state = ParserState::fragment;
        } else if (base->scheme != "file") {
          state = ParserState::relative;
          --pointer;
        } else {
          state = ParserState::file;
          --pointer;
        }
        break;

      case ParserState::special_relative_or_authority:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = ParserState::special_authority_ignore_slashes;
          ++pointer;
        } else {
          state = ParserState::relative;
          --pointer;
        }
        break;

      case ParserState::path_or_authority:
        if (c == '/') {
          state = ParserState::authority;
        } else {
          state = ParserState::path;
          --pointer;
        }
        break;

      case ParserState::relative:
        set_scheme(base->scheme);
        if (c == '/') {
          state = ParserState::relative_slash;
        } else if (is_special_scheme(url.scheme) && c == '\\') {
          state = ParserState::relative_slash;
        } else {
          // Everything is taken from the base, and the next character decides what goes. "?x"
          // replaces the query, "#x" keeps it, and "c" drops the query and the last segment, so
          // "/a/b" becomes "/a/c". Empty input keeps path and query.
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query.emplace();
            state = ParserState::query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = ParserState::fragment;
          } else if (c != -1) {
            url.query.reset();
            shorten_path(url);
            state = ParserState::path;
            --pointer;
          }
        }
        break;

      case ParserState::relative_slash:
        if (special && (c == '/' || c == '\\')) {
          state = ParserState::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = ParserState::authority;
        } else {
          // After a single slash the authority is the base's, but the path starts afresh.
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = ParserState::path;
          --pointer;
        }
        break;

      case ParserState::special_authority_slashes:
        state = ParserState::special_authority_ignore_slashes;
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          ++pointer;
        } else {
          // Missing slashes are tolerated: in "https:host" the "h" is left for the next state to
          // read again.
          --pointer;
        }
        break;

      case ParserState::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = ParserState::authority;
          --pointer;
        }
        break;

      case ParserState::authority:
        if (c == '@') {
          // An earlier "@" turns out to belong to the credentials and is put back encoded. For
          // "a@b@h" the first turn stores "a", the second handles "%40b", and the username becomes
          // "a%40b".
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char code_point : buffer) {
            // Only the first colon parts username and password; later ones belong to the password,
            // and the flag lasts across further "@" signs.
            if (code_point == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            std::string& target = password_token_seen ? url.password : url.username;
            auto byte = static_cast<unsigned char>(code_point);
            if (kUserinfoSet[byte]) {
              append_percent_encoded_byte(byte, target);
            } else {
              target += code_point;
            }
          }
          buffer.clear();
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return fail("missing host");
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = ParserState::host;
        } else {
          // The run up to the next delimiter joins the buffer at once.
          std::ptrdiff_t end = run_end(input, pointer + 1, kAuthorityStops[special]);
          buffer.append(input.data() + pointer, static_cast<std::size_t>(end - pointer));
          // One short of the delimiter, because the loop's increment moves on to it.
          pointer = end - 1;
        }
        break;

      case ParserState::host:
      case ParserState::hostname:
        // A file URL's host may be empty and takes no port, so an override is handed to the state
        // with those rules.
        if (state_override && url.scheme == "file") {
          --pointer;
          state = ParserState::file_host;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return fail("missing host");
          // Only a hostname was asked for, so "h:80" is refused and not cut down to "h".
          if (state_override == ParserState::hostname) return fail("unexpected port");
          HostFailure host_failure{"invalid host"};
          auto host = host_parser(buffer, !special, &host_failure);
          if (!host) return fail(host_failure.kind);
          url.host = std::move(*host);
          buffer.clear();
          state = ParserState::port;
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) {
            return fail("missing host");
          } else if (state_override && buffer.empty() && (includes_credentials(url) || url.port)) {
            return fail("missing host");
          }
          HostFailure host_failure{"invalid host"};
          auto host = host_parser(buffer, !special, &host_failure);
          if (!host) return fail(host_failure.kind);
          url.host = std::move(*host);
          buffer.clear();
          state = ParserState::path_start;
          if (state_override) return Outcome::ok;
        } else {
          // In "[::1]:80" the colons within the brackets are ordinary characters, and only the
          // last one leads to the port state.
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          // The run of ordinary host code points joins the buffer at once.
          std::ptrdiff_t end = run_end(input, pointer + 1, kHostStops[special]);
          buffer.append(input.data() + pointer, static_cast<std::size_t>(end - pointer));
          pointer = end - 1;
        }
        break;

      case ParserState::port:
        if (c != -1 && is_ascii_digit(static_cast<char>(c))) {
          buffer += static_cast<char>(c);
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\') ||
                   state_override) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              // Tested after each digit, so `port` stays at or below 655359 and cannot overflow,
              // however many digits come.
              if (port > 65535) return fail("invalid port number");
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
            // With an override the digits read so far count and the rest is ignored: "8080abc"
            // sets 8080.
            if (state_override) return Outcome::ok;
          }
          if (state_override) return fail("invalid port number");
          state = ParserState::path_start;
          --pointer;
        } else {
          return fail("invalid port number");
        }
        break;

      case ParserState::file:
        set_scheme("file");
        // A file URL has a host even when none is written: the empty one, not an unset one.
        url.host.emplace();
        if (c == '/' || c == '\\') {
          state = ParserState::file_slash;
        } else if (base != nullptr && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query.emplace();
            state = ParserState::query;
          } else if (c == '#') {
            url.fragment.emplace();
            state = ParserState::fragment;
          } else if (c != -1) {
            url.query.reset();
            // A reference that starts with a drive letter replaces the base's whole path;
            // otherwise only the last segment goes. Against "/C:/a/b", "x" gives "/C:/a/x" and
            // "D|/x" gives "/D:/x".
            if (!starts_with_windows_drive_letter(input.substr(static_cast<std::size_t>(pointer)))) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = ParserState::path;
            --pointer;
          }
        } else {
          state = ParserState::path;
          --pointer;
        }
        break;

      case ParserState::file_slash:
        if (c == '/' || c == '\\') {
          state = ParserState::file_host;
        } else {
          if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(input.substr(static_cast<std::size_t>(pointer))) &&
                !base->opaque_path &&
                is_normalized_windows_drive_letter(first_path_segment(*base))) {
              // A path from the root stays on the base's drive: "/x" against "/C:/a" gives
              // "/C:/x".
              append_path_segment(url, first_path_segment(*base));
            }
          }
          state = ParserState::path;
          --pointer;
        }
        break;

      case ParserState::file_host:
        if (c == -1 || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (!state_override && is_windows_drive_letter(buffer)) {
            // The buffer is not reset: the path state takes it as the first segment.
            state = ParserState::path;
          } else if (buffer.empty()) {
            url.host.emplace();
            if (state_override) return Outcome::ok;
            state = ParserState::path_start;
          } else {
            HostFailure host_failure{"invalid host"};
            auto host = host_parser(buffer, !special, &host_failure);
            if (!host) return fail(host_failure.kind);
            if (*host == "localhost") host->clear();
            url.host = std::move(*host);
            if (state_override) return Outcome::ok;
            buffer.clear();
            state = ParserState::path_start;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case ParserState::path_start:
        // The path and what follows fit in what is left of the input (escapes aside).
        url.path.reserve(url.path.size() + input.size() - static_cast<std::size_t>(pointer));
        if (special) {
          state = ParserState::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (!state_override && c == '?') {
          url.query.emplace();
          state = ParserState::query;
        } else if (!state_override && c == '#') {
          url.fragment.emplace();
          state = ParserState::fragment;
        } else if (c != -1) {
          state = ParserState::path;
          if (c != '/') --pointer;
        } else if (state_override && !url.host) {
          // An empty value on a record without a host adds one empty segment, so the path is not
          // left as the empty list.
          append_path_segment(url, "");
        }
        break;

      case ParserState::path:
        if (c == -1 || c == '/' || (special && c == '\\') ||
            (!state_override && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten_path(url);
            // A ".." at the end leaves a trailing slash: "/a/b/.." gives "/a/", while in
            // "/a/b/../c" the next segment supplies the slash and the result is "/a/c".
            if (!slash) append_path_segment(url, "");
          } else if (is_single_dot_segment(buffer) && !slash) {
            // Likewise "/a/." gives "/a/"; a "." with a slash after it adds nothing.
            append_path_segment(url, "");
          } else if (!is_single_dot_segment(buffer)) {
            // Only the first segment of a file path can be a drive. Storing "C|" as "C:" lets
            // shorten_path and the file states test for the colon form alone.
            if (url.scheme == "file" && path_is_empty(url) && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            append_path_segment(url, buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query.emplace();
            state = ParserState::query;
          }
          if (c == '#') {
            url.fragment.emplace();
            state = ParserState::fragment;
          }
        } else {
          // The rest of the segment, percent-encoded in one go.
          std::ptrdiff_t end =
              run_end(input, pointer + 1, kPathStops[special][state_override.has_value()]);
          utf8_percent_encode(input.substr(static_cast<std::size_t>(pointer),
                                           static_cast<std::size_t>(end - pointer)),
                              kPathSet, buffer);
          pointer = end - 1;
        }
        break;

      case ParserState::opaque_path:
        if (c == '?' || c == '#') {
          // Spaces that end an opaque path before a query or fragment are dropped.
          while (!url.path.empty() && url.path.back() == ' ') url.path.pop_back();
          if (c == '?') {
            url.query.emplace();
            state = ParserState::query;
          } else {
            url.fragment.emplace();
            state = ParserState::fragment;
          }
        } else if (c != -1) {
          auto byte = static_cast<unsigned char>(c);
          // Works byte by byte, so a character of two bytes such as C3 A9 becomes "%C3%A9".
          if (kC0ControlSet[byte]) {
            append_percent_encoded_byte(byte, url.path);
          } else {
            url.path += static_cast<char>(c);
          }
        }
        break;

      case ParserState::query:
        if ((!state_override && c == '#') || c == -1) {
          // For special schemes the set also covers the apostrophe.
          const EncodeSet& set = special ? kSpecialQuerySet : kQuerySet;
          // Needed when an override starts in this state; the other ways in have created the query
          // already.
          if (!url.query) url.query.emplace();
          utf8_percent_encode(buffer, set, *url.query);
          buffer.clear();
          if (c == '#') {
            url.fragment.emplace();
            state = ParserState::fragment;
          }
        } else if (c != -1) {
          // With an override "#" is part of the query; otherwise it ends the run and starts the
          // fragment. The text is encoded on the next turn.
          std::size_t end = state_override ? input.size()
                                           : input.find('#', static_cast<std::size_t>(pointer));
          if (end == std::string_view::npos) end = input.size();
          buffer.append(input.data() + pointer, end - static_cast<std::size_t>(pointer));
          pointer = static_cast<std::ptrdiff_t>(end) - 1;
        }
        break;

      case ParserState::fragment:
        if (c != -1) {
          if (!url.fragment) url.fragment.emplace();
          utf8_percent_encode(input.substr(static_cast<std::size_t>(pointer)), kFragmentSet,
                              *url.fragment);
          // The fragment takes all that is left, so only the turn for the end of input follows.
          pointer = size - 1;
        }
        break;
    }

    // Tested after the state has run, so a state that stepped back at the end of input gets its
    // further turn.
    if (pointer >= size) break;
  }
  return Outcome::ok;
}

}  // namespace

// States append to the path and the credentials, so `url` has to come in empty for a whole parse.
bool basic_url_parser_into(std::string_view input, const UrlRecord* base, UrlRecord& url,
                           ParseFailure* failure) {
  std::string storage;
  input = preprocess(input, true, storage);
  Parser parser{input, base, url, std::nullopt, failure};
  return parser.run() == Parser::Outcome::ok;
}

std::optional<UrlRecord> basic_url_parser(std::string_view input, const UrlRecord* base,
                                          ParseFailure* failure) {
  std::optional<UrlRecord> url(std::in_place);
  if (!basic_url_parser_into(input, base, *url, failure)) return std::nullopt;
  return url;
}

// Edits `url` in place, without a base and without trimming. The path state appends, so a caller
// that replaces the path clears it first. True does not prove a change: a scheme change that is
// not allowed returns true as well.
bool basic_url_parser(std::string_view input, UrlRecord& url, ParserState state_override) {
  std::string storage;
  input = preprocess(input, false, storage);
  Parser parser{input, nullptr, url, state_override, nullptr};
  return parser.run() == Parser::Outcome::ok;
}

}  // namespace casement::url
