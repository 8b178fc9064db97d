#pragma once
// How deep JSON text nests, read before the text is parsed: the parser and
// whatever walks the parsed value recurse once a level, so text that nests
// too deep is refused before it is taken in.

#include <cstddef>
#include <string_view>

namespace casement {

// Whether `text` nests arrays and objects deeper than `limit` levels (strings
// skipped). Stops counting once past the limit. Exact for any text a JSON
// parser accepts, which is all that matters: other text fails the parse anyway.
bool json_text_deeper_than(std::string_view text, std::size_t limit);

}  // namespace casement
