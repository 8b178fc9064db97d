/*
 * Answers the status query with a constant JSON true.
 */
#include "network.hpp"

namespace velto {

nlohmann::json network_status() { return true; }

}  // namespace velto
