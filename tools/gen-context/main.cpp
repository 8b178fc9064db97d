// casement-gen-context: turns a manifest folder into C++ code that rebuilds
// the application context at start. Exits 1, with one line on stderr naming
// the file and the key, when a value is wrong.

#include "generate.hpp"
#include "options.hpp"

#include <iostream>

int main(int argc, char** argv) {
  auto options = gen_context::parse_options(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!options) {
    std::cerr << "casement-gen-context: " << options.error().message << "\n" << gen_context::usage << "\n";
    return 2;
  }
  auto generated = gen_context::generate(options.value());
  if (!generated) {
    std::cerr << generated.error().message << "\n";
    return 1;
  }
  return 0;
}
