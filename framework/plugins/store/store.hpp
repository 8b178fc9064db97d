#pragma once
// The persisted key-value store: one JSON file per store, under the
// application's per-user data folder.

#include <casement/plugin.hpp>

#include <memory>

namespace casement::store {

class Builder {
 public:
  std::unique_ptr<Plugin> build() const;
};

}  // namespace casement::store
