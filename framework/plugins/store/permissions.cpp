/*
 * Lists the store plug-in's page commands and one set, "default", that grants them all. The names
 * match PageCommands::table, so both lists must change together.
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions store() {
  std::vector<std::string_view> commands = {"create_store", "get_store", "set",    "get",     "has",
                                            "delete",       "clear",     "reset",  "keys",    "values",
                                            "entries",      "length",    "reload", "save"};
  return {"store", commands, {{"default", commands}}};
}

}  // namespace casement::permissions
