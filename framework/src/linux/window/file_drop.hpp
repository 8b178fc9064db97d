#pragma once
// Files dragged from the desktop and dropped on a page. The engine (WebKitGTK
// 2.50) gives a page's drop area the drop event but an empty
// dataTransfer.files, so the window takes drops of local files (text/uri-list
// of file: URIs) itself: the engine never sees them (and so never navigates
// to a file: URL), the files are read on a worker, and the page gets a
// `drop` event carrying them, made in an isolated world of the top frame
// (file_drop.js) at the point of the drop; on an <input type=file> they
// become its files. Only a top document of the app's origin gets them, never
// a frame inside it or another site.
//
// Limits: at most 16 files of at most 32 MiB together, regular files only.
// Beyond them nothing is handed over and a desktop notice says why
// ("Could not drop the files").

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace casement::linux_backend {

class FileDrop {
 public:
  // `origin` is the only top document origin that gets files; `app_name`
  // sends the notice.
  static std::unique_ptr<FileDrop> attach(WebKitWebView* view, std::string origin, std::string app_name);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

 private:
  FileDrop(WebKitWebView* view, std::string origin, std::string app_name);
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);

  WebKitWebView* view_;  // not owned; outlives this
  std::string origin_;
  std::string app_name_;
  GdkDragContext* offered_ = nullptr;  // the drag whose file URIs are below; compared, never used
  std::vector<std::string> uris_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace casement::linux_backend
