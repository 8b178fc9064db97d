#include "idna.hpp"

#include <idn2.h>

#include <memory>

namespace casement::url {

std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  std::string input(domain);
  char* output = nullptr;
  int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()),
                          reinterpret_cast<uint8_t**>(&output), IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::unique_ptr<char, decltype(&idn2_free)> owned(output, idn2_free);
  return std::string(output);
}

}  // namespace casement::url
