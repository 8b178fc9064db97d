#pragma once
// Desktop notifications.

#include <casement/plugin.hpp>

#include <memory>

namespace casement::notification {

std::unique_ptr<Plugin> init();

}  // namespace casement::notification
