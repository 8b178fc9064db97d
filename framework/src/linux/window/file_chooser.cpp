/*
 * Answers a page's file input with a chooser dialog. on_run_file_chooser tries the desktop portal
 * first and hands it a fallback that opens the toolkit's dialog. That dialog and its request live
 * together in a Choice, which on_response takes over to pass the chosen files to the engine or to
 * cancel.
 */
#include "window/file_chooser.hpp"

#include "gobject.hpp"
#include "desktop/portal_file_chooser.hpp"

#include <memory>
#include <vector>

namespace casement::linux_backend {

namespace {

// The open dialog and the request it answers, kept until its one response.
struct Choice {
  GRef<WebKitFileChooserRequest> request;
  GRef<GtkFileChooserNative> dialog;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back ownership of the pointer released in open_toolkit_dialog, so the request and dialog
  // references are dropped on either path.
  std::unique_ptr<Choice> choice(static_cast<Choice*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    glib::TextList files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
    std::vector<const gchar*> names;
    for (GSList* item = files.get(); item; item = item->next) names.push_back(static_cast<const gchar*>(item->data));
    // The engine expects a null-terminated array. The names point into files, which must therefore
    // stay alive until the call below returns.
    names.push_back(nullptr);
    webkit_file_chooser_request_select_files(choice->request.get(), names.data());
  } else {
    webkit_file_chooser_request_cancel(choice->request.get());
  }
}

void open_toolkit_dialog(WebKitFileChooserRequest* request, GtkWindow* parent, const char* title) {
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  auto choice = std::make_unique<Choice>(
      Choice{GRef<WebKitFileChooserRequest>::retain(request),
             GRef<GtkFileChooserNative>::adopt(
                 gtk_file_chooser_native_new(title, parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"))});
  GtkFileChooserNative* dialog = choice->dialog.get();
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // on_response passes on file names, which exist only for files with a local path.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // The engine's filter holds the input's "accept" types; the user can
  // still pick any file, as in a browser.
  if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_filter_set_name(accepted, "Accepted files");
    gtk_file_chooser_add_filter(chooser, accepted);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
    // Starts the dialog on the accepted types; the filter for all files is there to switch to.
    gtk_file_chooser_set_filter(chooser, accepted);
  }
  // Ends in on_response: the dialog answers once, also when it is dismissed.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), choice.release());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer parent) {
  const char* title = webkit_file_chooser_request_get_select_multiple(request) ? "Choose Files" : "Choose a File";
  auto* window = GTK_WINDOW(parent);
  // The fallback holds its own references, so it can run after this handler has returned. title
  // can be captured as a plain pointer because it is a string literal.
  choose_through_portal(request, window, title, [request = GRef<WebKitFileChooserRequest>::retain(request),
                                                 window = GRef<GtkWindow>::retain(window), title] {
    open_toolkit_dialog(request.get(), window.get(), title);
  });
  // Tells the engine that the request is handled here, so it opens no chooser of its own.
  return TRUE;
}

}  // namespace

// Takes no reference on parent, which must stay valid for as long as the view can emit the signal.
void attach_file_chooser(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), parent);
}

}  // namespace casement::linux_backend
