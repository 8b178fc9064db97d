/*
 * Carries the command line from parse_options to generate() as plain strings; whether the paths
 * exist is found out later, when they are used.
 */
#pragma once
// The generator's command line.

#include <casement/result.hpp>

#include <map>
#include <span>
#include <string>

namespace gen_context {

struct Options {
  std::string manifest_dir;
  std::string cpp_namespace;
  std::string out_hpp;
  std::string out_cpp;
  std::map<std::string, std::string> defines;  // NAME -> value for "${NAME}"
};

// Expects the arguments without the program name. On success the four strings are non-empty and
// cpp_namespace is an identifier.
casement::Result<Options> parse_options(std::span<char* const> args);

inline constexpr const char* usage =
    "usage: casement-gen-context --manifest-dir DIR --namespace NS --out-hpp FILE --out-cpp FILE "
    "[--define NAME=VALUE]...";

}  // namespace gen_context
