/*
 * Drives WebKitGTK's find controller from a small search field laid over the page. attach() builds
 * the widgets and then connects the handlers: changed text runs search(), Enter and F3 run step(),
 * and the controller answers later through signals that rewrite the count label. The object keeps
 * only raw pointers to the window, the view, the controller and the widgets, and passes itself to
 * the handlers as their data, so these have to be disconnected when it goes.
 */
#include "window/find_bar.hpp"

#include <string>

namespace casement::linux_backend {

namespace {

constexpr guint find_options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
constexpr const char* not_found_text = "not found";

bool is_key(const GdkEventKey& event, guint key) { return gdk_keyval_to_lower(event.keyval) == key; }

bool shift_held(const GdkEventKey& event) { return (event.state & GDK_SHIFT_MASK) != 0; }

// Shift is left out so that Shift+Enter and Shift+F3 pass. The default mask also drops Caps Lock
// and Num Lock, which would otherwise make a bare F3 look modified; with Control held a bit
// remains and the key is refused.
bool plain(const GdkEventKey& event) {
  return (event.state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK) == 0;
}

}  // namespace

FindBar::FindBar(GtkWindow* window, WebKitWebView* view)
    : window_(window), view_(view), finder_(webkit_web_view_get_find_controller(view)) {}

std::unique_ptr<FindBar> FindBar::attach(GtkWindow* window, WebKitWebView* view) {
  std::unique_ptr<FindBar> self(new FindBar(window, view));
  // The widgets have to exist before the connections below, since entry_ is null until build() has
  // run.
  self->build();
  g_signal_connect(self->entry_, "search-changed", G_CALLBACK(on_search_changed), self.get());
  g_signal_connect(self->entry_, "key-press-event", G_CALLBACK(on_entry_key), self.get());
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_window_key), self.get());
  g_signal_connect(self->finder_, "counted-matches", G_CALLBACK(on_counted), self.get());
  // This signal carries a match count in the same place as "counted-matches", so one handler
  // serves both.
  g_signal_connect(self->finder_, "found-text", G_CALLBACK(on_counted), self.get());
  g_signal_connect(self->finder_, "failed-to-find-text", G_CALLBACK(on_failed), self.get());
  return self;
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  if (GTK_IS_WIDGET(entry_)) g_signal_handlers_disconnect_by_data(entry_, this);
}

void FindBar::build() {
  // The bar floats over the page: in the overlay the page sits in already
  // (the link line's), else in one put between the page and its container.
  GtkWidget* page = GTK_WIDGET(view_);
  // The view must have a parent by now: a new overlay takes its place in that container.
  GtkWidget* container = gtk_widget_get_parent(page);
  GtkWidget* overlay = container;
  if (!GTK_IS_OVERLAY(container)) {
    overlay = gtk_overlay_new();
    // Removing the page drops the container's reference, which may be the last one; this one keeps
    // the view alive until the overlay holds it.
    g_object_ref(page);
    gtk_container_remove(GTK_CONTAINER(container), page);
    gtk_container_add(GTK_CONTAINER(overlay), page);
    g_object_unref(page);
  }

  entry_ = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 24);
  count_ = gtk_label_new("");
  // About ten characters are reserved, enough for "12 matches" or "not found", so the row keeps
  // its width while short counts come and go.
  gtk_label_set_width_chars(GTK_LABEL(count_), 10);
  GtkWidget* close_button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_button_set_relief(GTK_BUTTON(close_button), GTK_RELIEF_NONE);
  // Swapped, so that `this` arrives as the first argument and the lambda can ignore the button.
  g_signal_connect_swapped(close_button, "clicked", G_CALLBACK(+[](gpointer self) {
                             static_cast<FindBar*>(self)->close();
                           }),
                           this);

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(row), 6);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), close_button, FALSE, FALSE, 0);
  bar_ = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "app-notification");
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_widget_set_halign(bar_, GTK_ALIGN_END);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_margin_end(bar_, 16);
  // A later show_all on the window would otherwise reveal the bar. The row inside is shown now, so
  // open() only has to show the frame.
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_show_all(row);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar_);
  if (overlay != container) {
    gtk_container_add(GTK_CONTAINER(container), overlay);
    gtk_widget_show(overlay);
  }
}

void FindBar::open() {
  gtk_widget_show(bar_);
  gtk_widget_grab_focus(entry_);  // selects the field's text
  // The field keeps its text while the bar is hidden, but close() ended the search, so highlights
  // and count have to be asked for again.
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) > 0) search();
}

void FindBar::close() {
  // Calling this on a hidden bar does nothing; in particular it does not pull the focus to the
  // page.
  if (!gtk_widget_get_visible(bar_)) return;
  gtk_widget_hide(bar_);
  webkit_find_controller_search_finish(finder_);
  show_count("");
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder_);
    show_count("");
    return;
  }
  // The search highlights and selects, while the total comes from the separate count request. Both
  // take the same options, so the number fits what is highlighted, and G_MAXUINT sets no practical
  // limit.
  webkit_find_controller_search(finder_, text, find_options, G_MAXUINT);
  webkit_find_controller_count_matches(finder_, text, find_options, G_MAXUINT);
}

// Moves within the search that search() started; the controller remembers its text and options.
// With an empty field there is no search to move in.
void FindBar::step(bool back) {
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) == 0) return;
  if (back) {
    webkit_find_controller_search_previous(finder_);
  } else {
    webkit_find_controller_search_next(finder_);
  }
}

void FindBar::show_count(const char* text) { gtk_label_set_text(GTK_LABEL(count_), text); }

// GtkSearchEntry sends this after a short pause in typing, so a quickly typed word need not be
// searched letter by letter.
void FindBar::on_search_changed(GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->search(); }

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // Returning FALSE leaves the key to the entry, so chords such as Ctrl+A still edit the text.
  if (!plain(*event)) return FALSE;
  if (event->keyval == GDK_KEY_Escape) {
    self->close();
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter) {
    self->step(shift_held(*event));
    return TRUE;
  }
  return FALSE;
}

// Connected to the window after its key bindings: F3 while the bar is open,
// whatever has the focus.
gboolean FindBar::on_window_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // While the bar is hidden, F3 goes on to the page.
  if (!gtk_widget_get_visible(self->bar_) || !plain(*event) || !is_key(*event, GDK_KEY_F3)) return FALSE;
  self->step(shift_held(*event));
  return TRUE;
}

void FindBar::on_counted(WebKitFindController*, guint count, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  if (count == 0) {
    self->show_count(not_found_text);
    return;
  }
  std::string text = count == 1 ? "1 match" : std::to_string(count) + " matches";
  // The largest value is not shown as a number: 1 gives "1 match", 2 gives "2 matches" and
  // G_MAXUINT gives "many matches".
  if (count == G_MAXUINT) text = "many matches";
  self->show_count(text.c_str());
}

void FindBar::on_failed(WebKitFindController*, gpointer self) { static_cast<FindBar*>(self)->show_count(not_found_text); }

}  // namespace casement::linux_backend
