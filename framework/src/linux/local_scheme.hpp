#pragma once
// The local origin: compiled-in assets served on the "casement" scheme.

#include <casement/assets.hpp>

#include <string>
#include <string_view>

namespace casement::linux_backend {

inline constexpr std::string_view local_scheme = "casement";
inline constexpr std::string_view local_host = "localhost";

// Registers the scheme with the engine's default context, once per process.
void register_local_scheme(const AssetTable& assets);

std::string local_url(std::string_view path);

}  // namespace casement::linux_backend
