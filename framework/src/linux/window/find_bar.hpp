#pragma once
// Find in page: a bar over the top right of the page with a search field,
// on the engine's find controller. Typing searches as you type (any case,
// wrapping around) and highlights the matches; Enter or F3 goes to the next
// match, Shift+Enter or Shift+F3 to the one before; the bar shows how many
// matches there are, or "not found". Escape (or the bar's close button)
// closes it, ends the highlighting and gives the focus back to the page.
// While it is open, F3 and Shift+F3 are the bar's wherever the focus is.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace casement::linux_backend {

class FindBar {
 public:
  // Puts `view`, already the child of `window`, under an overlay that holds
  // the (hidden) bar.
  static std::unique_ptr<FindBar> attach(GtkWindow* window, WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar (or, when shown, selects its text) and focuses its field.
  void open();
  void close();

 private:
  FindBar(GtkWindow* window, WebKitWebView* view);
  void build();
  void search();
  void step(bool back);
  void show_count(const char* text);

  static void on_search_changed(GtkSearchEntry*, gpointer self);
  static gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_counted(WebKitFindController*, guint count, gpointer self);
  static void on_failed(WebKitFindController*, gpointer self);

  GtkWindow* window_;  // not owned; outlive this
  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* bar_ = nullptr;  // owned by the overlay
  GtkWidget* entry_ = nullptr;
  GtkWidget* count_ = nullptr;
};

}  // namespace casement::linux_backend
