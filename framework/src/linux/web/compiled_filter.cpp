#include "web/compiled_filter.hpp"

#include "gobject.hpp"
#include "web/webkit_records.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace casement::linux_backend {

namespace {

constexpr std::string_view identifier_prefix = "top-frame-navigation-";

std::string store_path() {
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  glib::Text path(g_build_filename(g_get_user_cache_dir(), id ? id : "casement", "navigation-filter", nullptr));
  return path.get();
}

// The cache name of a rule list: the same for the same text.
std::string compiled_filter_identifier(const std::string& rules) {
  // FNV-1a, 64 bits: a name, not a secret; the rules' text is short.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : rules) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(identifier_prefix) + hex;
}

struct Request {
  GRef<WebKitUserContentFilterStore> store;
  std::string identifier;
  std::string rules;
  FilterReady ready;
};

// A request travels through the store's callbacks as their data.
std::unique_ptr<Request> take(gpointer data) { return std::unique_ptr<Request>(static_cast<Request*>(data)); }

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
        owned->ready(filter.get(), error ? error->message : "");
        if (filter) remove_other_lists(std::move(owned));
      },
      request.release());
}

}  // namespace

void obtain_compiled_filter(const std::string& rules, FilterReady ready) {
  auto request = std::make_unique<Request>(Request{
      GRef<WebKitUserContentFilterStore>::adopt(webkit_user_content_filter_store_new(store_path().c_str())),
      compiled_filter_identifier(rules), rules, std::move(ready)});
  WebKitUserContentFilterStore* store = request->store.get();
  const char* identifier = request->identifier.c_str();
  webkit_user_content_filter_store_load(
      store, identifier, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto owned = take(data);
        ContentFilter filter(
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, nullptr));
        if (!filter) {
          // None kept yet, kept by another engine version, or unreadable.
          compile(std::move(owned));
          return;
        }
        owned->ready(filter.get(), "");
      },
      request.release());
}

}  // namespace casement::linux_backend
