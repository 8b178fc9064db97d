/*
 * Parses the command line as flag and value pairs, then checks the collected Options as a whole.
 * Flags may come in any order, and a repeated one replaces its earlier value, also for a define
 * with the same name.
 */
#include "options.hpp"

#include <string_view>

namespace gen_context {
namespace {

// Accepts ASCII letters, digits and underscores with no leading digit: "app_2" passes, "2app" and
// "my-app" do not.
bool is_identifier(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

}  // namespace

casement::Result<Options> parse_options(std::span<char* const> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view flag = args[i];
    // The value is required before the flag is recognised, so an unknown flag at the very end is
    // reported as needing a value.
    if (i + 1 >= args.size()) return casement::make_error(std::string(flag) + " needs a value");
    std::string value = args[++i];
    if (flag == "--manifest-dir") {
      options.manifest_dir = value;
    } else if (flag == "--namespace") {
      options.cpp_namespace = value;
    } else if (flag == "--out-hpp") {
      options.out_hpp = value;
    } else if (flag == "--out-cpp") {
      options.out_cpp = value;
    } else if (flag == "--define") {
      // Splits at the first equals sign: "URL=a=b" gives URL the value "a=b", and "URL=" gives it
      // an empty one. Without a sign, substr returns the whole text and the npos test rejects it.
      std::size_t equals = value.find('=');
      std::string name = value.substr(0, equals);
      if (equals == std::string::npos || !is_identifier(name)) {
        return casement::make_error("--define \"" + value + "\" is not NAME=VALUE");
      }
      options.defines[name] = value.substr(equals + 1);
    } else {
      return casement::make_error("unknown option " + std::string(flag));
    }
  }
  // An empty value counts as missing, so `--out-hpp ""` ends up here as well.
  if (options.manifest_dir.empty() || options.cpp_namespace.empty() || options.out_hpp.empty() ||
      options.out_cpp.empty()) {
    return casement::make_error("--manifest-dir, --namespace, --out-hpp and --out-cpp are required");
  }
  if (!is_identifier(options.cpp_namespace)) {
    return casement::make_error("--namespace \"" + options.cpp_namespace + "\" is not a C++ identifier");
  }
  return options;
}

}  // namespace gen_context
