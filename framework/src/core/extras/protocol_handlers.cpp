/*
 * Checks a page's request to handle a URL scheme, keeps the accepted template in the settings
 * text, and builds the address that opens a link. A registration passes through
 * normalize_protocol_handler first; its scheme and template are what with_protocol_handler stores
 * and read_protocol_handler later finds. handler_target then puts a link into the template, and
 * without_attachments can strip a mail link before that. The functions share no state: settings
 * come in as text and go out as new text, so reading and writing the file is the caller's part.
 */
#include "protocol_handlers.hpp"
#include "ascii_text.hpp"

#include <casement/safe_file.hpp>
#include <casement/url/percent_encode.hpp>
#include <casement/url/url.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace casement::detail {

namespace {

HandlerRefusal security_error(std::string message) { return {"SecurityError", std::move(message)}; }
HandlerRefusal syntax_error(std::string message) { return {"SyntaxError", std::move(message)}; }

// The settings object, read with the same depth limit as the file itself.
nlohmann::json parse_object(std::string_view text) {
  // Damaged text and JSON of another type both become an empty object, so callers can look up keys
  // without a check of their own.
  auto json = parse_json_text(text);
  if (!json || !json->is_object()) return nlohmann::json::object();
  return std::move(*json);
}

// The value 0 to 15, or -1 for a character that is no hex digit, which percent_decode relies on to
// tell escapes from plain text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands, so "%4" and "%zz" come out
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool names_a_file(std::string_view field) {
  static constexpr std::array<std::string_view, 3> names = {"attach", "attachment", "attachments"};
  // Without a "=" the whole field is the name. Decoding has to come before lowering: "%41ttach=x"
  // decodes to "Attach" and only then becomes "attach".
  auto name = ascii_lower(percent_decode(field.substr(0, field.find('='))));
  // Surrounding blanks do not make another name to the programs that read them.
  auto first = name.find_first_not_of(" \t");
  auto last = name.find_last_not_of(" \t");
  name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The steps of "normalize protocol handler parameters", then the origin and
// schemes the application serves.
std::variant<HandlerRegistration, HandlerRefusal> normalize_protocol_handler(std::string_view scheme,
                                                                             std::string_view url,
                                                                             std::string_view document_url,
                                                                             std::string_view document_origin,
                                                                             const HandlerRules& rules) {
  std::string lower = ascii_lower(scheme);
  // The lowered scheme is compared as it is, so an entry of rules.schemes matches only when it is
  // written in lower case.
  if (std::find(rules.schemes.begin(), rules.schemes.end(), lower) == rules.schemes.end()) {
    return security_error("The scheme '" + lower + "' is not one this application lets pages handle.");
  }
  if (url.find("%s") == std::string_view::npos) {
    return syntax_error("The handler URL must contain '%s'.");
  }
  auto base = url::Url::try_parse(document_url);
  // A relative handler URL is resolved against the document's address; when that address does not
  // parse, there is no base and the handler is refused too.
  auto parsed = base ? url::Url::try_parse(url, &*base) : std::nullopt;
  if (!parsed) return syntax_error("The handler URL cannot be parsed.");
  if (parsed->scheme() != "https" && parsed->scheme() != "http") {
    return security_error("The handler URL must be an HTTP(S) URL.");
  }
  // Opaque origins all read "null", so comparing the two texts alone would let them match each
  // other.
  if (document_origin == "null" || parsed->origin() != document_origin) {
    return security_error("The handler URL must be of the same origin as the document.");
  }
  // The handler's origin equals the document's by now, so this one comparison ties both to the
  // application's origin.
  if (document_origin != rules.origin) {
    return security_error("Only the service's own pages may register handlers here.");
  }
  return HandlerRegistration{lower, parsed->href()};
}

std::optional<std::string> read_protocol_handler(std::string_view settings, std::string_view scheme) {
  auto json = parse_object(settings);
  auto handlers = json.find(std::string(protocol_handlers_key));
  if (handlers == json.end() || !handlers->is_object()) return std::nullopt;
  auto kept = handlers->find(std::string(scheme));
  if (kept == handlers->end() || !kept->is_string()) return std::nullopt;
  auto text = kept->get<std::string>();
  // A hand-edited file is read by the same rule a page's call must pass.
  auto parsed = url::Url::try_parse(text);
  if (!parsed || parsed->scheme() != "https" || text.find("%s") == std::string::npos) return std::nullopt;
  return text;
}

std::string with_protocol_handler(std::string_view settings, std::string_view scheme,
                                  const std::optional<std::string>& url_template) {
  auto json = parse_object(settings);
  // The lookup adds a null entry when the key is absent; the next line turns that, or a value of
  // another type, into an object before it is used.
  auto& handlers = json[std::string(protocol_handlers_key)];
  if (!handlers.is_object()) handlers = nlohmann::json::object();
  if (url_template) {
    handlers[std::string(scheme)] = *url_template;
  } else {
    handlers.erase(std::string(scheme));
  }
  return json.dump(2) + "\n";
}

std::string without_attachments(std::string_view link) {
  // On a link shorter than seven characters substr returns what there is, so the comparison just
  // fails.
  if (ascii_lower(link.substr(0, 7)) != "mailto:") return std::string(link);
  auto question = link.find('?');
  if (question == std::string_view::npos) return std::string(link);
  std::string kept(link.substr(0, question));
  std::string_view fields = link.substr(question + 1);
  std::string_view fragment;
  // The fragment is set apart before the split, so a "&" inside it divides nothing, and is put
  // back at the end.
  if (auto hash = fields.find('#'); hash != std::string_view::npos) {
    fragment = fields.substr(hash);
    fields = fields.substr(0, hash);
  }
  std::vector<std::string_view> left;
  // The end is included so that empty fields need no special case: the last pass sets `at` past
  // the size. Empty fields are dropped, so "x&&y" becomes "x&y".
  for (std::size_t at = 0; at <= fields.size();) {
    auto end = std::min(fields.find('&', at), fields.size());
    auto field = fields.substr(at, end - at);
    if (!field.empty() && !names_a_file(field)) left.push_back(field);
    at = end + 1;
  }
  // The "?" comes back only with a first field: "mailto:a?attach=x&subject=y" becomes
  // "mailto:a?subject=y", and "mailto:a?attach=x" becomes "mailto:a".
  for (std::size_t i = 0; i < left.size(); ++i) {
    kept += i == 0 ? '?' : '&';
    kept += left[i];
  }
  kept += fragment;
  return kept;
}

std::string handler_target(std::string_view url_template, std::string_view link) {
  std::string target(url_template);
  auto at = target.find("%s");
  if (at == std::string::npos) return target;
  // The encoded link goes in once and is not searched again, so a "%s" within it is not replaced.
  // "mailto:a" goes in as "mailto%3Aa".
  target.replace(at, 2, url::percent_encode(link, url::Keep::unreserved));
  return target;
}

}  // namespace casement::detail
