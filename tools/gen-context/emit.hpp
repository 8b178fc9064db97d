#pragma once
// Writing the C++ source that rebuilds the context at start.

#include "images.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace gen_context {

struct TextFile {
  std::string name;  // as shown in error messages
  std::string text;
};

struct CompressedAsset {
  std::string key;  // "/index.html"
  std::vector<std::uint8_t> brotli;
};

// Everything the generated code holds, all of it checked already.
struct ContextSources {
  std::string cpp_namespace;
  TextFile manifest;
  std::vector<TextFile> capabilities;
  std::vector<CompressedAsset> assets;
  casement::Image default_window_icon;     // empty when the manifest lists no icon
  std::vector<std::uint8_t> tray_icon;  // PNG bytes; empty for none
};

std::string emit_header(const ContextSources& sources);
std::string emit_source(const ContextSources& sources);

}  // namespace gen_context
