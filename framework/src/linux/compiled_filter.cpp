/*
 * Hands the caller a WebKit content filter for a rules text, loaded from a store on disk when that
 * text was compiled before and compiled and saved otherwise. A list's name is a hash of its rules,
 * so changed rules miss the load and lead to a new compile. Control runs from
 * obtain_compiled_filter to compile and, after a successful save, to remove_other_lists. Each step
 * is asynchronous and hands its callback a heap-allocated shared_ptr to one Request, which keeps
 * the store, the strings and `ready` alive until then.
 */
#include "compiled_filter.hpp"

#include "gobject.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace casement::linux_backend {

namespace {

constexpr std::string_view identifier_prefix = "top-frame-navigation-";

// The application id is part of the path, so that applications with different ids do not remove
// each other's lists.
std::string store_path() {
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  gchar* path = g_build_filename(g_get_user_cache_dir(), id ? id : "casement", "navigation-filter", nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

struct Request {
  GRef<WebKitUserContentFilterStore> store;
  std::string identifier;
  std::string rules;
  FilterReady ready;
};

// Lists kept for earlier rules are never loaded again.
void remove_other_lists(const std::shared_ptr<Request>& request) {
  webkit_user_content_filter_store_fetch_identifiers(
      request->store.get(), nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Request>> owner(static_cast<std::shared_ptr<Request>*>(data));
        auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(object);
        gchar** identifiers = webkit_user_content_filter_store_fetch_identifiers_finish(store, result);
        for (gchar** id = identifiers; id && *id; ++id) {
          std::string_view name(*id);
          if (name.starts_with(identifier_prefix) && name != (*owner)->identifier) {
            // The outcome is dropped: a list that cannot be removed stays until the next save
            // tries again.
            webkit_user_content_filter_store_remove(
                store, *id, nullptr,
                [](GObject* source, GAsyncResult* removed, gpointer) {
                  webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), removed,
                                                                 nullptr);
                },
                nullptr);
          }
        }
        g_strfreev(identifiers);
      },
      new std::shared_ptr<Request>(request));
}

void compile(std::shared_ptr<Request> request) {
  GBytes* source = g_bytes_new(request->rules.data(), request->rules.size());
  // `request` is empty after this move, so the call below reads its arguments through `pending`.
  auto* pending = new std::shared_ptr<Request>(std::move(request));
  webkit_user_content_filter_store_save(
      (*pending)->store.get(), (*pending)->identifier.c_str(), source, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Request>> owner(static_cast<std::shared_ptr<Request>*>(data));
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
        (*owner)->ready(filter, error ? error->message : "");
        // The reference is dropped only after `ready` has run; a callee that keeps the filter
        // needs its own. Old lists go only once the new one is saved.
        if (filter) {
          webkit_user_content_filter_unref(filter);
          remove_other_lists(*owner);
        }
        g_clear_error(&error);
      },
      pending);
  g_bytes_unref(source);
}

}  // namespace

std::string compiled_filter_identifier(const std::string& rules) {
  // FNV-1a, 64 bits: a name, not a secret; the rules' text is short.
  std::uint64_t hash = 14695981039346656037ull;
  // As unsigned char, a byte above 127 is not sign-extended into the hash's upper bits.
  for (unsigned char byte : rules) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  // 16 hex digits, zero-padded, and the terminator: the rules "a" give "af63dc4c8601ec8c".
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(identifier_prefix) + hex;
}

// `ready` runs once, from a later callback. A failed load is not reported, as it leads to compile;
// only a failed compile gives a null filter with a message.
void obtain_compiled_filter(const std::string& rules, FilterReady ready) {
  auto request = std::make_shared<Request>(Request{
      GRef<WebKitUserContentFilterStore>::adopt(webkit_user_content_filter_store_new(store_path().c_str())),
      compiled_filter_identifier(rules), rules, std::move(ready)});
  auto* pending = new std::shared_ptr<Request>(std::move(request));
  webkit_user_content_filter_store_load(
      (*pending)->store.get(), (*pending)->identifier.c_str(), nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Request>> owner(static_cast<std::shared_ptr<Request>*>(data));
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, nullptr);
        if (!filter) {
          // None kept yet, kept by another engine version, or unreadable.
          compile(std::move(*owner));
          return;
        }
        (*owner)->ready(filter, "");
        webkit_user_content_filter_unref(filter);
      },
      pending);
}

}  // namespace casement::linux_backend
