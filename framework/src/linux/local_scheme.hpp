#pragma once
// The local origin: compiled-in assets served on the "casement" scheme.

#include "../core/local_origin.hpp"

#include <casement/assets.hpp>

#include <string>
#include <string_view>

namespace casement::linux_backend {

using detail::local_host;
using detail::local_scheme;
using detail::local_url;

// Registers the scheme with the engine's default context, once per process.
void register_local_scheme(const AssetTable& assets);

}  // namespace casement::linux_backend
