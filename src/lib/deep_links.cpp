#include "deep_links.hpp"

namespace velto {

void connect_deep_links(casement::AppHandle&) {
  // The deep-link plug-in's listener and start-up links attach here, last.
}

}  // namespace velto
