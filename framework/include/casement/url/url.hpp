#pragma once
// A URL record and its parser and serialiser, as the WHATWG URL Standard defines them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "casement/result.hpp"

namespace casement::url {

struct ParseFailure;

// The URL record. `host` holds the serialised host (domain, IPv4, "[IPv6]",
// opaque host or the empty host); `path` holds the serialised path: each
// segment preceded by "/", or the opaque path itself when `opaque_path` is set.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

class Url {
 public:
  static casement::Result<Url> parse(std::string_view input, const Url* base = nullptr);
  static std::optional<Url> try_parse(std::string_view input, const Url* base = nullptr);

  explicit Url(UrlRecord record) : record_(std::move(record)) {}

  // An empty record for the parser to fill; only Url can make the key.
  class Passkey {
    friend class Url;
    Passkey() = default;
  };
  explicit Url(Passkey) {}

  // Getters of the URL API.
  std::string href() const;
  std::string origin() const;
  std::string protocol() const;
  std::string username() const { return record_.username; }
  std::string password() const { return record_.password; }
  std::string host() const;
  std::string hostname() const;
  std::string port() const;
  std::string pathname() const { return record_.path; }
  std::string search() const;
  std::string hash() const;

  // The raw record.
  const std::string& scheme() const { return record_.scheme; }
  bool has_host() const { return record_.host.has_value(); }
  const std::optional<std::string>& query() const { return record_.query; }
  const std::optional<std::string>& fragment() const { return record_.fragment; }
  const std::string& path() const { return record_.path; }
  std::optional<std::uint16_t> port_number() const { return record_.port; }
  bool is_special() const;
  bool has_opaque_path() const { return record_.opaque_path; }
  const UrlRecord& record() const { return record_; }

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  static std::optional<Url> try_parse(std::string_view input, const Url* base,
                                      ParseFailure* failure);
  UrlRecord record_;
};

// The default port of a special scheme, or nothing.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace casement::url
