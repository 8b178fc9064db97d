/*
 * Turns the files of a launch into URIs, in their order, leaving out a file without one.
 */
#include "desktop/launch_links.hpp"

#include "gobject.hpp"

namespace casement::linux_backend {

std::vector<std::string> file_uris(GFile** files, gint count) {
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    glib::Text uri(g_file_get_uri(files[i]));
    if (uri) uris.emplace_back(uri.get());
  }
  return uris;
}

}  // namespace casement::linux_backend
