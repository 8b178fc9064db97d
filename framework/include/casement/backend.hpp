#pragma once
// A platform back end, chosen by the application when it builds: the
// framework's core decides, a back end carries out on one toolkit.

#include <casement/context.hpp>

#include <functional>
#include <memory>

namespace casement {

namespace detail {
class Platform;
}

using Backend = std::function<std::unique_ptr<detail::Platform>(const Context&)>;

}  // namespace casement
