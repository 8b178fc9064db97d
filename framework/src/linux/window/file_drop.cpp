/*
 * Hands local files dropped on the view to the page as script data. on_data remembers the
 * addresses offered during a drag, and on_drop claims the drop if they are all local files, checks
 * the page's origin and starts a worker. The worker reads every file into a Reading or records one
 * refusal. Back on the thread that started the task, the callback either shows that refusal or
 * runs the generated script with the contents in base64.
 */
#include "window/file_drop.hpp"

#include "desktop/desktop_notices.hpp"
#include "file_drop_script.hpp"  // generated from file_drop.js
#include "gobject.hpp"

#include <casement/url/url.hpp>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace casement::linux_backend {

namespace {

// The refusal texts in on_drop and read_one spell out 16 files and 32 MiB (33,554,432 bytes), so
// they have to change together with these two limits.
constexpr std::size_t max_files = 16;
constexpr std::size_t max_bytes = 32u << 20;
// Names a separate script world: the drop function defined there does not appear among the page's
// own globals.
constexpr const char* drop_world = "casement-file-drop";
constexpr const char* uri_list = "text/uri-list";

struct DroppedFile {
  std::string name;
  std::string type;
  std::string bytes;
  long long modified_ms = 0;
};

struct Reading {
  std::vector<std::string> paths;
  std::vector<DroppedFile> files;
  std::string refusal;  // why nothing is handed over; empty when all was read
};

bool read_one(const std::string& path, std::size_t budget, DroppedFile& file, std::string& refusal) {
  glib::Text base(g_path_get_basename(path.c_str()));
  file.name = base.get();
  // Without O_NONBLOCK, opening a named pipe that has no writer would block the worker. The type
  // and size are then taken from the open descriptor, so they describe the same file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    refusal = file.name + " is not a file that can be read";
    return false;
  }
  // budget is what earlier files left over: after one of 20 MiB, 12 MiB remain and a file of 13
  // MiB is refused before any of it is read.
  if (static_cast<unsigned long long>(info.st_size) > budget) {
    close(fd);
    refusal = "the files are larger than 32 MiB together";
    return false;
  }
  file.bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // read may return less than was asked for, hence the loop. A file that shrinks meanwhile ends it
  // early and is refused; bytes added after fstat are not read.
  while (done < file.bytes.size()) {
    ssize_t n = read(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  if (done != file.bytes.size()) {
    refusal = file.name + " could not be read";
    return false;
  }
  // Whole milliseconds, as a page's lastModified expects: 5 s and 250,000,000 ns give 5250.
  file.modified_ms = static_cast<long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
  // By its name first, as a browser types a file; the bytes only when the name tells nothing.
  glib::Text content_type(g_content_type_guess(file.name.c_str(), reinterpret_cast<const guchar*>(file.bytes.data()),
                                               std::min<std::size_t>(file.bytes.size(), 4096), nullptr));
  glib::Text mime(content_type ? g_content_type_get_mime_type(content_type.get()) : nullptr);
  file.type = mime ? mime.get() : "";
  return true;
}

// On a worker: every file or none.
void read_files(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* reading = static_cast<Reading*>(data);
  std::size_t budget = max_bytes;
  for (const auto& path : reading->paths) {
    DroppedFile file;
    if (!read_one(path, budget, file, reading->refusal)) {
      reading->files.clear();
      break;
    }
    // Cannot wrap below zero, because read_one refuses a file larger than the budget.
    budget -= file.bytes.size();
    reading->files.push_back(std::move(file));
  }
  // Returns TRUE even after a refusal; the callback tells the two apart by the refusal text.
  g_task_return_boolean(task, TRUE);
}

std::string call_text(const std::string& origin, int x, int y, const std::vector<DroppedFile>& files) {
  auto list = nlohmann::json::array();
  for (const auto& file : files) {
    glib::Text base64(g_base64_encode(reinterpret_cast<const guchar*>(file.bytes.data()), file.bytes.size()));
    list.push_back({{"name", file.name}, {"type", file.type}, {"lastModified", file.modified_ms},
                    {"base64", base64.get()}});
  }
  // JSON text serves as JavaScript literals here, with quotes in file names escaped. Linux file
  // names need not be UTF-8, and the replace handler substitutes invalid bytes where dump would
  // otherwise throw.
  auto dump = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  return std::string(file_drop_script) + "\ncasementDropFiles(" + dump(origin) + ", " + std::to_string(x) + ", " +
         std::to_string(y) + ", " + dump(list) + ");";
}

void refuse(const std::string& app_name, const std::string& reason) {
  std::fprintf(stderr, "file drop: %s\n", reason.c_str());
  show_notice({app_name, "Could not drop the files", reason, {}, {}});
}

}  // namespace

FileDrop::FileDrop(WebKitWebView* view, std::string origin, std::string app_name)
    : view_(view), origin_(std::move(origin)), app_name_(std::move(app_name)) {}

std::unique_ptr<FileDrop> FileDrop::attach(WebKitWebView* view, std::string origin, std::string app_name) {
  std::unique_ptr<FileDrop> self(new FileDrop(view, std::move(origin), std::move(app_name)));
  // Before the view's own handlers: the engine asks for the drag's data
  // while the pointer moves over it, and drops in its drag-drop handler.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), self.get());
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), self.get());
  return self;
}

// A read may still be running. Its callback shares this flag and must see false before it would
// use the deleted object.
FileDrop::~FileDrop() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
}

void FileDrop::on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                       gpointer self_data) {
  auto* self = static_cast<FileDrop*>(self_data);
  glib::Text target(gdk_atom_name(gtk_selection_data_get_target(data)));
  if (g_strcmp0(target.get(), uri_list) != 0) return;
  glib::Texts uris(gtk_selection_data_get_uris(data));
  // Ties the addresses to this drag, so that on_drop can tell them from those of an earlier one.
  // The list is rebuilt each time because the data can arrive repeatedly while the pointer moves.
  self->offered_ = context;
  self->uris_.clear();
  for (gchar** uri = uris.get(); uri && *uri; ++uri) self->uris_.emplace_back(*uri);
}

gboolean FileDrop::on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self_data) {
  auto* self = static_cast<FileDrop*>(self_data);
  if (context != self->offered_ || self->uris_.empty()) return FALSE;
  // Taken out of the object, so one offer serves at most one drop, whichever way this function
  // returns.
  auto uris = std::exchange(self->uris_, {});
  self->offered_ = nullptr;
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    glib::Text path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (!path) return FALSE;  // not local files: the engine's own drop
  }
  for (const auto& uri : uris) paths.emplace_back(glib::Text(g_filename_from_uri(uri.c_str(), nullptr, nullptr)).get());
  // Local files never reach the engine's drop (which would load them).
  gtk_drag_finish(context, TRUE, FALSE, time);

  // The drag is already finished at this point, so each path below returns TRUE, refusals
  // included.
  const char* shown = webkit_web_view_get_uri(self->view_);
  auto page = shown ? url::Url::try_parse(shown) : std::nullopt;
  if (!page || page->origin() != self->origin_) return TRUE;  // only the app's own pages get files
  if (paths.size() > max_files) {
    refuse(self->app_name_, "more than 16 files");
    return TRUE;
  }
  double zoom = webkit_web_view_get_zoom_level(self->view_);
  // Widget pixels become page pixels: x = 300 at a zoom of 1.5 is 200 in the page.
  int page_x = static_cast<int>(x / (zoom > 0 ? zoom : 1.0));
  int page_y = static_cast<int>(y / (zoom > 0 ? zoom : 1.0));

  auto* reading = new Reading{std::move(paths), {}, {}};
  struct Done {
    FileDrop* self;
    std::shared_ptr<bool> alive;
    int x;
    int y;
  };
  auto* task = g_task_new(nullptr, nullptr,
                          [](GObject*, GAsyncResult* result, gpointer data) {
                            std::unique_ptr<Done> done(static_cast<Done*>(data));
                            auto* read = static_cast<Reading*>(g_task_get_task_data(G_TASK(result)));
                            // Comes before any use of self. done is freed on every path, while the
                            // Reading belongs to the task and goes with it.
                            if (!*done->alive) return;
                            FileDrop* drop = done->self;
                            if (!read->refusal.empty()) {
                              refuse(drop->app_name_, read->refusal);
                              return;
                            }
                            auto script = call_text(drop->origin_, done->x, done->y, read->files);
                            webkit_web_view_evaluate_javascript(drop->view_, script.c_str(),
                                                                static_cast<gssize>(script.size()), drop_world,
                                                                nullptr, nullptr, nullptr, nullptr);
                          },
                          new Done{self, self->alive_, page_x, page_y});
  g_task_set_task_data(task, reading, [](gpointer data) { delete static_cast<Reading*>(data); });
  g_task_run_in_thread(task, read_files);
  // Drops only the creator's reference; the running task keeps itself alive until the callback has
  // returned.
  g_object_unref(task);
  return TRUE;
}

}  // namespace casement::linux_backend
