// The system's default handlers, through GIO.

#include "../system_opener.hpp"

#include <casement/linux/gobject.hpp>

#include <gio/gio.h>

#include <map>
#include <utility>

namespace casement::opener {

namespace {

using Done = std::function<void(Result<void>)>;

struct Launch {
  glib::GRef<GCancellable> cancellable;
  Done done;
};

// The launches GIO has not answered yet, by number (event-loop thread only).
// GIO holds only the number: the record does not depend on GIO calling back,
// and an answer for a launch that has ended finds nothing.
std::map<guintptr, Launch>& waiting() {
  static std::map<guintptr, Launch> launches;
  return launches;
}

void on_launched(GObject*, GAsyncResult* result, gpointer number) {
  GError* raw = nullptr;
  bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
  glib::Error error(raw);
  auto found = waiting().find(GPOINTER_TO_SIZE(number));
  if (found == waiting().end()) return;  // ended with its run
  Done done = std::move(found->second.done);
  waiting().erase(found);
  if (!done) return;
  if (launched) return done({});
  done(Error{error ? error->message : "the URL could not be opened"});
}

}  // namespace

void launch_default_handler(const std::string& uri, std::function<void(Result<void>)> done) {
  static guintptr last_number = 0;
  guintptr number = ++last_number;
  auto& launch = waiting()[number];
  launch = Launch{glib::GRef<GCancellable>::adopt(g_cancellable_new()), std::move(done)};
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, launch.cancellable.get(), on_launched,
                                          GSIZE_TO_POINTER(number));
}

void end_launches() {
  // Taken out first: a cancelled launch may be answered at once.
  auto ended = std::exchange(waiting(), {});
  for (auto& [number, launch] : ended) {
    g_cancellable_cancel(launch.cancellable.get());
    if (launch.done) launch.done(Error{"the application ended before the system's handler answered"});
  }
}

}  // namespace casement::opener
