#pragma once
// Percent-encoding of text that goes into a URL built by hand.

#include <string>
#include <string_view>

namespace casement::url {

// What stays as it is; every other byte is written as %XX (upper-case hex),
// byte by byte, whatever the bytes are.
enum class Keep {
  unreserved,            // A-Z a-z 0-9 - . _ ~ (a query value or one path segment)
  unreserved_and_slash,  // the same and "/" (a file path)
};

std::string percent_encode(std::string_view bytes, Keep keep);

}  // namespace casement::url
