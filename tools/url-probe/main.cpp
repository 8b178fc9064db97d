// url-probe: reads JSON lines {"input": ..., "base": ...} on standard input and
// writes one JSON line per input with the URL's components, or
// {"failure": true, "error": ...} when it does not parse.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "casement/url/url.hpp"

namespace {

using nlohmann::ordered_json;

ordered_json failure(const std::string& error) {
  return ordered_json{{"failure", true}, {"error", error}};
}

// The ordered JSON type keeps the keys in the order written here, so output lines can be compared
// as text.
ordered_json components(const casement::url::Url& url) {
  return ordered_json{
      {"href", url.href()},         {"origin", url.origin()},     {"protocol", url.protocol()},
      {"username", url.username()}, {"password", url.password()}, {"host", url.host()},
      {"hostname", url.hostname()}, {"port", url.port()},         {"pathname", url.pathname()},
      {"search", url.search()},     {"hash", url.hash()},
  };
}

// Bad requests become failure objects instead of ending the program, so the lines after them are
// still answered.
ordered_json probe(const std::string& line) {
  nlohmann::json request;
  try {
    request = nlohmann::json::parse(line);
  } catch (const nlohmann::json::exception& e) {
    return failure(std::string("invalid JSON: ") + e.what());
  }
  // The type tests run first because at() and get() would throw on a wrong shape, outside the try
  // block above.
  if (!request.is_object() || !request.contains("input") || !request.at("input").is_string()) {
    return failure("missing \"input\" string");
  }
  std::optional<casement::url::Url> base;
  // A null base is treated like an absent one.
  if (request.contains("base") && !request.at("base").is_null()) {
    if (!request.at("base").is_string()) return failure("\"base\" is not a string");
    // The base is parsed without a base of its own, so it has to be absolute. The "base: " prefix
    // tells its failure from one of the input.
    auto parsed_base = casement::url::Url::parse(request.at("base").get<std::string>());
    if (!parsed_base.ok()) return failure("base: " + parsed_base.error().message);
    base = std::move(parsed_base).value();
  }
  // The pointer refers into the local optional, which lives until the function returns.
  auto url = casement::url::Url::parse(request.at("input").get<std::string>(),
                                       base ? &*base : nullptr);
  if (!url.ok()) return failure(url.error().message);
  return components(url.value());
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    // Blank lines get no output, so a caller matching answers to requests must not count them.
    if (line.empty()) continue;
    // Indent -1 keeps each answer on one line. The replace handler substitutes invalid UTF-8,
    // where the default one would throw and stop the loop.
    std::cout << probe(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << '\n';
  }
  return 0;
}
