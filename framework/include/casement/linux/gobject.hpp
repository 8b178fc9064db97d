#pragma once
// Owning references to GLib objects, for the back end and for the Linux parts
// of plug-ins. Each is made by saying how the reference is had: `adopt` takes
// over one the caller owns (a "full" transfer), `retain` adds one of its own.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace casement::glib {

template <class T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller already owns (a "full" transfer).
  static GRef adopt(T* object) { return GRef(object); }
  // Adds a reference of its own; floating references are sunk.
  static GRef retain(T* object) { return GRef(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr); }

  GRef(const GRef& other) : object_(other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr) {}
  GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GRef() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// Adopting owners of GLib's records that are no GObjects: each takes over the
// caller's reference (or the record itself) and releases it with the
// record's own function.
template <class T, void (*Release)(T*)>
struct Releaser {
  void operator()(T* record) const {
    if (record) Release(record);
  }
};
template <class T, void (*Release)(T*)>
using Adopted = std::unique_ptr<T, Releaser<T, Release>>;

inline void free_text(gchar* text) { g_free(text); }
// A list of texts, each freed with the list (what GTK gives for file names).
inline void free_text_list(GSList* texts) { g_slist_free_full(texts, g_free); }

using Error = Adopted<GError, g_error_free>;
using Bytes = Adopted<GBytes, g_bytes_unref>;
using Text = Adopted<gchar, free_text>;
// A NULL-terminated array of texts.
using Texts = Adopted<gchar*, g_strfreev>;
using TextList = Adopted<GSList, free_text_list>;
// A GVariant reference; a floating one is sunk first (g_variant_ref_sink).
using Variant = Adopted<GVariant, g_variant_unref>;

}  // namespace casement::glib
