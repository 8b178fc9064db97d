#pragma once
// A web view's zoom: Ctrl+scroll and the zoom commands step it, and the
// level of the window's label is kept in the window settings file.

#include <webkit2/webkit2.h>

#include <string>

namespace casement::linux_backend {

class ZoomControl {
 public:
  // Sets the kept level on `view` and follows Ctrl+scroll on it.
  ZoomControl(WebKitWebView* view, std::string label, std::string settings_path);
  ~ZoomControl();
  ZoomControl(const ZoomControl&) = delete;
  ZoomControl& operator=(const ZoomControl&) = delete;

  void zoom_in();
  void zoom_out();
  void reset();

 private:
  void set(double level);
  static gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self);

  WebKitWebView* view_;  // not owned; outlives this
  std::string label_;
  std::string settings_path_;
  double scrolled_ = 0;  // smooth scrolling not yet turned into a step
  bool unkept_told_ = false;  // said once that the level cannot be kept
};

}  // namespace casement::linux_backend
