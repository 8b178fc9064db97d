/*
 * Shows where the link under the pointer leads, in a label laid over the web view. wrap() puts the
 * view into an overlay with the hidden label and listens for changes of the pointer's target; each
 * change runs show_link(), which either hides the label or fits the address to the current width
 * and shows it as Pango markup.
 */
#include "window/link_overlay.hpp"

#include "core/extras/link_display.hpp"

#include <algorithm>
#include <string>

namespace casement::linux_backend {

namespace {

constexpr const char* style = "label.link-overlay { background-color: #f4f4f4; color: #202020; padding: 2px 6px;"
                              " border: 1px solid #c0c0c0; border-radius: 0 3px 0 0; }";

// Addresses come from the page and may hold & or <, which Pango would otherwise read as markup.
std::string escaped(const std::string& text) {
  glib::Text markup(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
  return markup.get();
}

// How many characters of the label's font fit in most of the window's width.
std::size_t width_in_characters(GtkWidget* label, int width) {
  PangoContext* context = gtk_widget_get_pango_context(label);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, nullptr, nullptr);
  // Pango measures in fractions of a pixel, PANGO_SCALE to each one, hence the division. A result
  // of zero is replaced below, since it is the divisor of the last line.
  int character = pango_font_metrics_get_approximate_char_width(metrics) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  if (character <= 0) character = 8;
  // Three quarters of the width, rounded down to whole characters: 800 pixels at 8 per character
  // give 600 / 8 = 75.
  return static_cast<std::size_t>(std::max(width * 3 / 4, 0) / character);
}

}  // namespace

std::unique_ptr<LinkOverlay> LinkOverlay::wrap(WebKitWebView* view) {
  std::unique_ptr<LinkOverlay> overlay(new LinkOverlay());
  overlay->view_ = view;
  overlay->overlay_ = GRef<GtkOverlay>::retain(GTK_OVERLAY(gtk_overlay_new()));
  gtk_container_add(GTK_CONTAINER(overlay->overlay_.get()), GTK_WIDGET(view));

  GtkWidget* label = gtk_label_new(nullptr);
  overlay->label_ = GTK_LABEL(label);
  gtk_widget_set_name(label, "link-overlay");
  gtk_style_context_add_class(gtk_widget_get_style_context(label), "link-overlay");
  auto provider = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), style, -1, nullptr);
  // Added to the label's own style context, so the rules do not reach other widgets.
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_END);
  gtk_label_set_single_line_mode(overlay->label_, TRUE);
  gtk_widget_set_no_show_all(label, TRUE);  // shown only over a link
  gtk_overlay_add_overlay(overlay->overlay_.get(), label);
  // The pointer passes through to the page below.
  gtk_overlay_set_overlay_pass_through(overlay->overlay_.get(), label, TRUE);

  g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_mouse_target), overlay.get());
  return overlay;
}

LinkOverlay::~LinkOverlay() { g_signal_handlers_disconnect_by_data(view_, this); }

void LinkOverlay::show_link(WebKitHitTestResult* hit) {
  // A target that is not a link leaves uri null, which ends in the hidden label below, as does a
  // link that describe_link() gives nothing for.
  const char* uri = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  const char* text = uri ? webkit_hit_test_result_get_link_label(hit) : nullptr;
  auto display = uri ? detail::describe_link(uri, text ? text : "") : std::nullopt;
  if (!display) {
    gtk_widget_hide(GTK_WIDGET(label_));
    return;
  }
  std::string warning = display->leads_elsewhere ? "Goes to another site: " : "";
  int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay_.get()));
  std::size_t fits = width_in_characters(GTK_WIDGET(label_), width);
  // The warning uses up part of the room: its 22 characters leave 53 of 75. The sizes are
  // unsigned, so without the comparison a narrow window with room for 20 would wrap round to a
  // huge number instead of 0.
  auto shown = detail::fit_link(*display, fits > warning.size() ? fits - warning.size() : 0);
  // Only the bold tags are real markup; every piece of text is escaped on its own before being
  // joined.
  std::string markup = escaped(warning) + escaped(shown.before_host) + "<b>" + escaped(shown.host) + "</b>" +
                       escaped(shown.after_host);
  gtk_label_set_markup(label_, markup.c_str());
  gtk_widget_show(GTK_WIDGET(label_));
}

void LinkOverlay::on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
  static_cast<LinkOverlay*>(self)->show_link(hit);
}

}  // namespace casement::linux_backend
