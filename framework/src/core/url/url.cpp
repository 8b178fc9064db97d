/*
 * Wraps the basic URL parser and turns its record back into text. parse and the two-argument
 * try_parse both go through the three-argument try_parse, which has the parser fill the record
 * inside the returned Url. The accessors build their strings from that record on each call, adding
 * the separators it leaves out; href rebuilds the whole URL.
 */
#include "casement/url/url.hpp"

#include "basic_url_parser.hpp"

namespace casement::url {

bool is_special_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2: return scheme == "ws";
    case 3: return scheme == "ftp" || scheme == "wss";
    case 4: return scheme == "http" || scheme == "file";
    case 5: return scheme == "https";
    default: return false;
  }
}

// A special scheme need not have a default port: "file" passes is_special_scheme but gets nothing
// here.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

casement::Result<Url> Url::parse(std::string_view input, const Url* base) {
  // The preset text is what the caller sees if the parser fails without setting a kind of its own.
  ParseFailure failure{"invalid URL"};
  auto url = try_parse(input, base, &failure);
  if (!url) return casement::make_error(std::string(failure.kind));
  return std::move(*url);
}

std::optional<Url> Url::try_parse(std::string_view input, const Url* base) {
  return try_parse(input, base, nullptr);
}

// Parses straight into the returned object's record.
std::optional<Url> Url::try_parse(std::string_view input, const Url* base,
                                  ParseFailure* failure) {
  std::optional<Url> url(std::in_place, Passkey{});
  if (!basic_url_parser_into(input, base != nullptr ? &base->record_ : nullptr, url->record_,
                             failure)) {
    // Drops the record on failure, whatever the parser had written to it by then.
    url.reset();
  }
  return url;
}

bool Url::is_special() const { return is_special_scheme(record_.scheme); }

// The URL serializer.
std::string Url::href() const {
  const UrlRecord& url = record_;
  std::string output;
  output.reserve(url.scheme.size() + (url.host ? url.host->size() : 0) + url.path.size() +
                 (url.query ? url.query->size() + 1 : 0) +
                 (url.fragment ? url.fragment->size() + 1 : 0) + 16);
  output += url.scheme;
  output += ':';
  if (url.host) {
    output += "//";
    // A password without a user name still needs the "@", giving ":pw@".
    if (!url.username.empty() || !url.password.empty()) {
      output += url.username;
      if (!url.password.empty()) {
        output += ':';
        output += url.password;
      }
      output += '@';
    }
    output += *url.host;
    if (url.port) {
      output += ':';
      output += std::to_string(*url.port);
    }
  }
  // A host-less path that starts with an empty segment gets "/." so that it
  // does not read back as an authority.
  if (!url.host && !url.opaque_path && url.path.size() > 1 && url.path[0] == '/' &&
      url.path[1] == '/') {
    output += "/.";
  }
  output += url.path;
  // A query that is present but empty still writes its "?", whereas search() returns an empty
  // string for it.
  if (url.query) {
    output += '?';
    output += *url.query;
  }
  if (url.fragment) {
    output += '#';
    output += *url.fragment;
  }
  return output;
}

std::string Url::origin() const {
  const UrlRecord& url = record_;
  if (url.scheme == "blob") {
    auto path_url = try_parse(url.path);
    if (path_url && (path_url->scheme() == "http" || path_url->scheme() == "https")) {
      // Goes one level deep at most, since the inner scheme is http or https, not blob.
      return path_url->origin();
    }
    return "null";
  }
  if (url.scheme == "ftp" || url.scheme == "http" || url.scheme == "https" ||
      url.scheme == "ws" || url.scheme == "wss") {
    std::string output = url.scheme + "://" + url.host.value_or("");
    if (url.port) output += ":" + std::to_string(*url.port);
    return output;
  }
  // Also reached by "file", although it is a special scheme.
  return "null";
}

std::string Url::protocol() const { return record_.scheme + ":"; }

std::string Url::host() const {
  if (!record_.host) return "";
  if (!record_.port) return *record_.host;
  return *record_.host + ":" + std::to_string(*record_.port);
}

std::string Url::hostname() const { return record_.host.value_or(""); }

std::string Url::port() const { return record_.port ? std::to_string(*record_.port) : ""; }

std::string Url::search() const {
  if (!record_.query || record_.query->empty()) return "";
  return "?" + *record_.query;
}

std::string Url::hash() const {
  if (!record_.fragment || record_.fragment->empty()) return "";
  return "#" + *record_.fragment;
}

}  // namespace casement::url
