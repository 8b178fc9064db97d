#pragma once
// Base for the bundled plug-ins: a fixed name.

#include <casement/plugin.hpp>

#include <string_view>

namespace casement::plugins {

class NamedPlugin : public Plugin {
 public:
  explicit NamedPlugin(std::string_view name) : name_(name) {}
  std::string_view name() const override { return name_; }

 private:
  std::string_view name_;
};

}  // namespace casement::plugins
