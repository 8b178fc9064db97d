/*
 * Zooms a web view and remembers the level for a window label. Construction applies the kept level
 * and hooks the view's scroll signal; after that, scrolling and the zoom commands all pass through
 * one setter, which changes the view and then rewrites the settings file.
 */
#include "window/zoom_control.hpp"

#include "core/extras/window_settings.hpp"
#include "core/extras/zoom_steps.hpp"
#include "window/window_settings_file.hpp"

#include <cstdio>
#include <utility>

namespace casement::linux_backend {

ZoomControl::ZoomControl(WebKitWebView* view, std::string label, std::string settings_path)
    : view_(view), label_(std::move(label)), settings_path_(std::move(settings_path)) {
  auto file = read_window_settings(settings_path_);
  if (file.damaged) std::fprintf(stderr, "window settings unreadable (%s); default zoom\n", file.problem.c_str());
  auto kept = detail::read_zoom(file.text, label_);
  // Set on the view directly, not through set(), so that opening a window writes no file.
  webkit_web_view_set_zoom_level(view_, kept.value_or(detail::default_zoom));
  gtk_widget_add_events(GTK_WIDGET(view_), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
}

// The signal holds a bare pointer to this object, so it must be cut while the view still exists.
ZoomControl::~ZoomControl() { g_signal_handlers_disconnect_by_data(view_, this); }

void ZoomControl::zoom_in() { set(detail::zoom_in(webkit_web_view_get_zoom_level(view_))); }

void ZoomControl::zoom_out() { set(detail::zoom_out(webkit_web_view_get_zoom_level(view_))); }

void ZoomControl::reset() { set(detail::default_zoom); }

void ZoomControl::set(double level) {
  if (level == webkit_web_view_get_zoom_level(view_)) return;
  webkit_web_view_set_zoom_level(view_, level);
  // Read afresh for each change, so that the new text starts from what the file holds now, not
  // from what it held at construction.
  auto file = read_window_settings(settings_path_);
  auto text = detail::with_zoom(file.text, label_, level);
  if (!write_window_settings(settings_path_, text, file.damaged) && !std::exchange(unkept_told_, true)) {
    std::fprintf(stderr, "zoom levels are not kept: cannot write %s\n", settings_path_.c_str());
  }
}

// Ctrl+scroll zooms and never reaches the page; a wheel notch (or a smooth
// scroll of the same distance) is one step.
gboolean ZoomControl::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<ZoomControl*>(data);
  // Ctrl must be the only modifier: Ctrl+Shift+scroll goes on to the page, while Caps Lock and Num
  // Lock are masked out.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  double steps = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      steps = -1;
      break;
    case GDK_SCROLL_DOWN:
      steps = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      // Deltas of 0.4, 0.4 and 0.4 add up to 1.2, which gives one zoom-out; the sum then restarts
      // at 0 and the spare 0.2 is dropped.
      self->scrolled_ += event->delta_y;
      if (self->scrolled_ <= -1 || self->scrolled_ >= 1) {
        steps = self->scrolled_;
        self->scrolled_ = 0;
      }
      break;
    default:
      // Sideways Ctrl+scroll is swallowed without zooming.
      return TRUE;
  }
  if (steps < 0) self->zoom_in();
  if (steps > 0) self->zoom_out();
  return TRUE;
}

}  // namespace casement::linux_backend
