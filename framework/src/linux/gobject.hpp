#pragma once
// Owning references to GObjects.

#include <glib-object.h>

#include <utility>

namespace casement::linux_backend {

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

}  // namespace casement::linux_backend
