/*
 * Turns launch input into string lists: the process's arguments from procfs, and URIs from GFile
 * objects.
 */
#include "launch_links.hpp"

#include <fstream>
#include <iterator>

namespace casement::linux_backend {

std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::string::size_type start = 0;
  // A NUL ends each argument: "a", NUL, NUL, "b", NUL gives "a", "" and "b", with no empty entry
  // after the last.
  while (start < text.size()) {
    auto end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return arguments;
}

std::vector<std::string> file_uris(GFile** files, gint count) {
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    gchar* uri = g_file_get_uri(files[i]);
    if (uri) uris.emplace_back(uri);
    // The vector has its own copy, and g_free accepts null.
    g_free(uri);
  }
  return uris;
}

}  // namespace casement::linux_backend
