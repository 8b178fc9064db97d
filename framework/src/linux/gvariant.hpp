#pragma once
// An owning reference to a GVariant.

#include <glib.h>

#include <utility>

namespace casement::linux_backend {

class VariantRef {
 public:
  VariantRef() = default;
  // Sinks a floating reference, or adds one to a value already owned elsewhere.
  static VariantRef sink(GVariant* value) { return VariantRef(value ? g_variant_ref_sink(value) : nullptr); }

  VariantRef(const VariantRef&) = delete;
  VariantRef& operator=(const VariantRef&) = delete;
  VariantRef(VariantRef&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  VariantRef& operator=(VariantRef&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  ~VariantRef() {
    if (value_) g_variant_unref(value_);
  }

  GVariant* get() const { return value_; }

 private:
  explicit VariantRef(GVariant* value) : value_(value) {}
  GVariant* value_ = nullptr;
};

}  // namespace casement::linux_backend
