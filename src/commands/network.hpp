#pragma once

#include <nlohmann/json.hpp>

namespace velto {

// "get_network_status": always true. The shell answers only while it runs,
// and it examines no interface, address or server.
nlohmann::json network_status();

}  // namespace velto
