/*
 * Registers a subclass of GtkApplication that adds the token from XDG_ACTIVATION_TOKEN to the data
 * a launch sends to the running instance. new_application first moves the token from the
 * environment into a static, then creates the object; class_init keeps the parent class, whose
 * add_platform_data the override still calls.
 */
#include "desktop/activation_token.hpp"

#include "gobject.hpp"

#include <cstdlib>
#include <string>

namespace casement::linux_backend {

namespace {

GApplicationClass* parent_class = nullptr;

// The launch's XDG_ACTIVATION_TOKEN, taken out of the environment.
std::string& activation_token() {
  static std::string token = [] {
    const char* value = std::getenv("XDG_ACTIVATION_TOKEN");
    std::string taken = value ? value : "";
    unsetenv("XDG_ACTIVATION_TOKEN");
    return taken;
  }();
  return token;
}

bool has_key(GVariant* dictionary, const char* key) {
  glib::Variant value(g_variant_lookup_value(dictionary, key, nullptr));
  return value != nullptr;
}

// What a launch that finds the application running sends with its links.
void add_platform_data(GApplication* application, GVariantBuilder* builder) {
  // A builder cannot be searched, so the parent fills one of its own. Ended as a dictionary, it
  // can be copied on and then asked whether it already has a startup id.
  GVariantBuilder own;
  g_variant_builder_init(&own, G_VARIANT_TYPE_VARDICT);
  parent_class->add_platform_data(application, &own);
  glib::Variant data(g_variant_ref_sink(g_variant_builder_end(&own)));
  GVariantIter iter;
  g_variant_iter_init(&iter, data.get());
  const char* key = nullptr;
  GVariant* raw = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &raw)) {
    glib::Variant value(raw);
    g_variant_builder_add(builder, "{sv}", key, value.get());
  }
  const std::string& token = activation_token();
  // A startup id from the parent wins, so the key is not sent twice; GVariant strings must be
  // UTF-8.
  if (!token.empty() && !has_key(data.get(), "desktop-startup-id") && g_utf8_validate(token.c_str(), -1, nullptr)) {
    g_variant_builder_add(builder, "{sv}", "desktop-startup-id", g_variant_new_string(token.c_str()));
  }
}

void class_init(gpointer type_class, gpointer) {
  parent_class = G_APPLICATION_CLASS(g_type_class_peek_parent(type_class));
  G_APPLICATION_CLASS(type_class)->add_platform_data = add_platform_data;
}

GType application_type() {
  static const GType type = [] {
    // The subclass adds no fields, so it registers with the parent's own sizes.
    GTypeQuery query;
    g_type_query(GTK_TYPE_APPLICATION, &query);
    return g_type_register_static_simple(GTK_TYPE_APPLICATION, "CasementApplication", query.class_size,
                                         class_init, query.instance_size, nullptr, GTypeFlags{});
  }();
  return type;
}

}  // namespace

GtkApplication* new_application(const char* id, GApplicationFlags flags) {
  activation_token();
  return GTK_APPLICATION(g_object_new(application_type(), "application-id", id, "flags", flags, nullptr));
}

}  // namespace casement::linux_backend
