#include "web/compiled_filter.hpp"

#include "gobject.hpp"
#include "web/webkit_records.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>

namespace casement::linux_backend {

namespace {

constexpr std::string_view identifier_prefix = "top-frame-navigation-";
// A rule list of a few hosts is a few kilobytes.
constexpr std::size_t most_rules_bytes = 1024 * 1024;

std::string cache_store_path() {
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  glib::Text path(g_build_filename(g_get_user_cache_dir(), id ? id : "casement", "navigation-filter", nullptr));
  return path.get();
}

// The cache name of a rule list: its SHA-256, so that two lists never share
// one. The rules it was made from are kept beside it and compared in full
// before a kept list is used.
std::string compiled_filter_identifier(const std::string& rules) {
  glib::Text digest(g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(rules.data()),
                                                rules.size()));
  return std::string(identifier_prefix) + digest.get();
}

std::string rules_path(const std::string& folder, const std::string& identifier) {
  return folder + "/" + identifier + ".rules";
}

// The text of a regular file of at most `limit` bytes; none for anything
// else (a FIFO or a device there never blocks the start).
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit) {
    std::string read_so_far(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t used = 0;
    while (used < read_so_far.size()) {
      ssize_t got = read(fd, read_so_far.data() + used, read_so_far.size() - used);
      if (got <= 0) break;
      used += static_cast<std::size_t>(got);
    }
    if (used == read_so_far.size()) text = std::move(read_so_far);
  }
  close(fd);
  return text;
}

// Where a request compiles: the cache folder, else a private temporary one
// that goes once the filter is loaded.
enum class Place { cache, temporary };

struct Request {
  std::string folder;
  Place place = Place::cache;
  GRef<WebKitUserContentFilterStore> store;
  std::string identifier;
  std::string rules;
  FilterReady ready;
  std::string cache_error;  // why the cache could not be used
};

// A request travels through the store's callbacks as their data.
std::unique_ptr<Request> take(gpointer data) { return std::unique_ptr<Request>(static_cast<Request*>(data)); }

void open_store(Request& request) {
  request.store = GRef<WebKitUserContentFilterStore>::adopt(
      webkit_user_content_filter_store_new(request.folder.c_str()));
}

// A private folder's files and the folder itself.
void remove_folder(const std::string& folder) {
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      glib::Text path(g_build_filename(folder.c_str(), name, nullptr));
      g_unlink(path.get());
    }
    g_dir_close(dir);
  }
  g_rmdir(folder.c_str());
}

// Lists kept for earlier rules are never loaded again.
void remove_other_lists(std::unique_ptr<Request> request) {
  WebKitUserContentFilterStore* store = request->store.get();
  webkit_user_content_filter_store_fetch_identifiers(
      store, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto owned = take(data);
        auto* kept = WEBKIT_USER_CONTENT_FILTER_STORE(object);
        glib::Texts identifiers(webkit_user_content_filter_store_fetch_identifiers_finish(kept, result));
        for (gchar** id = identifiers.get(); id && *id; ++id) {
          std::string_view name(*id);
          if (!name.starts_with(identifier_prefix) || name == owned->identifier) continue;
          g_unlink(rules_path(owned->folder, *id).c_str());
          webkit_user_content_filter_store_remove(
              kept, *id, nullptr,
              [](GObject* source, GAsyncResult* removed, gpointer) {
                webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), removed,
                                                               nullptr);
              },
              nullptr);
        }
      },
      request.release());
}

void compile(std::unique_ptr<Request> request);

// The cache folder failed: once more in a private temporary folder.
void compile_privately(std::unique_ptr<Request> request, const std::string& error) {
  request->cache_error = error;
  GError* raw = nullptr;
  glib::Text folder(g_dir_make_tmp("casement-navigation-filter-XXXXXX", &raw));
  glib::Error failure(raw);
  if (!folder) {
    request->ready(nullptr, request->cache_error + "; no private folder either: " +
                                (failure ? failure->message : "unknown error"));
    return;
  }
  request->folder = folder.get();
  request->place = Place::temporary;
  open_store(*request);
  compile(std::move(request));
}

void compile(std::unique_ptr<Request> request) {
  glib::Bytes source(g_bytes_new(request->rules.data(), request->rules.size()));
  WebKitUserContentFilterStore* store = request->store.get();
  const char* identifier = request->identifier.c_str();
  webkit_user_content_filter_store_save(
      store, identifier, source.get(), nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto owned = take(data);
        GError* raw = nullptr;
        ContentFilter filter(
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &raw));
        glib::Error error(raw);
        std::string message = error ? error->message : "unknown error";
        if (owned->place == Place::temporary) {
          // The compiled list is mapped into memory once loaded.
          remove_folder(owned->folder);
          owned->ready(filter.get(), filter ? "" : owned->cache_error + "; in a private folder: " + message);
          return;
        }
        if (!filter) {
          compile_privately(std::move(owned), message);
          return;
        }
        // The rules beside the list, for the next start to compare.
        std::string rules_file = rules_path(owned->folder, owned->identifier);
        g_file_set_contents_full(rules_file.c_str(), owned->rules.data(), static_cast<gssize>(owned->rules.size()),
                                 G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
        owned->ready(filter.get(), "");
        remove_other_lists(std::move(owned));
      },
      request.release());
}

}  // namespace

void obtain_compiled_filter(const std::string& rules, FilterReady ready) {
  auto request = std::make_unique<Request>();
  request->folder = cache_store_path();
  request->identifier = compiled_filter_identifier(rules);
  request->rules = rules;
  request->ready = std::move(ready);
  open_store(*request);
  auto kept_rules = read_regular_file(rules_path(request->folder, request->identifier), most_rules_bytes);
  if (kept_rules != rules) {
    // Never kept, or kept without its rules, or made from other ones.
    compile(std::move(request));
    return;
  }
  WebKitUserContentFilterStore* store = request->store.get();
  const char* identifier = request->identifier.c_str();
  webkit_user_content_filter_store_load(
      store, identifier, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto owned = take(data);
        ContentFilter filter(
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, nullptr));
        if (!filter) {
          // Kept by another engine version, or unreadable.
          compile(std::move(owned));
          return;
        }
        owned->ready(filter.get(), "");
      },
      request.release());
}

}  // namespace casement::linux_backend
