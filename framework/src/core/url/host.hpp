#pragma once
// Host parsing and serialisation (URL Standard, "Hosts (domains and IP addresses)").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement::url {

// Failure kinds, for error messages.
struct HostFailure {
  std::string_view kind;
};

using Ipv6Address = std::array<std::uint16_t, 8>;

// The host parser; returns the serialised host, or nothing on failure.
std::optional<std::string> host_parser(std::string_view input, bool is_opaque,
                                       HostFailure* failure = nullptr);
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict);
std::optional<std::uint32_t> ipv4_parser(std::string_view input);
std::optional<Ipv6Address> ipv6_parser(std::string_view input);
std::optional<std::string> opaque_host_parser(std::string_view input);
bool ends_in_a_number(std::string_view input);

std::string ipv4_serializer(std::uint32_t address);
std::string ipv6_serializer(const Ipv6Address& address);

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

}  // namespace casement::url
