// The shell with two hooks for end-to-end tests:
//   --focus-fifo PATH  makes a FIFO at PATH; every byte written to it calls
//                      focus_main_window from a thread other than the loop's.
//                      (Signals do not serve: the engine's threads take them.)
//   --fail-context     the context constructor fails.
//   --fail-setup       the setup step fails after the main window is made, as a
//                      tray that cannot be created would.
//   --print-page-script  prints the main window's page script and exits.
//   --bare-window LABEL URL  the setup step makes only a window labelled LABEL
//                      on URL, without the navigation policy, so that pages of
//                      any origin can be shown to the page bridge.
//   --watch-view       prints, a JSON line each on the standard output, what the
//                      main window's web view does: {"event":"load","uri":…} for
//                      each committed main-frame load and {"event":"context-menu",
//                      "items":[{"label":…,"action":…}]} for each context menu,
//                      as the shell leaves it (the menu then shows as usual),
//                      and {"event":"link-overlay","text":…,"visible":…} each
//                      time the link line at the bottom of the window changes.

#include "lib/app_constants.hpp"
#include "lib/main_window.hpp"
#include "lib/page_bridge.hpp"
#include "lib/run.hpp"
#include "lib/setup.hpp"
#include "velto/generated_context.hpp"

#include <casement/command_line.hpp>
#include <process/process.hpp>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

// The thread outlives the run: it holds the application weakly.
void focus_on_fifo_input(const casement::AppHandle& app, std::string path) {
  std::thread([weak = app.downgrade(), path] {
    for (;;) {
      int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) return;
      char byte = 0;
      while (read(fd, &byte, 1) == 1) {
        if (auto alive = weak.lock()) velto::focus_main_window(*alive);
      }
      close(fd);
    }
  }).detach();
}

void print_line(const nlohmann::json& line) {
  std::fputs((line.dump() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) print_line({{"event", "load"}, {"uri", webkit_web_view_get_uri(view)}});
}

// The engine's name of a stock action ("spelling-guess", "custom").
std::string action_name(WebKitContextMenuAction action) {
  auto* type = static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  GEnumValue* value = g_enum_get_value(type, action);
  std::string name = value ? value->value_nick : std::to_string(static_cast<int>(action));
  g_type_class_unref(type);
  return name;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  auto items = nlohmann::json::array();
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_is_separator(entry)) {
      items.push_back({{"label", ""}, {"action", "separator"}});
      continue;
    }
    GtkAction* action = nullptr;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    action = webkit_context_menu_item_get_action(entry);
    const char* label = action ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    items.push_back({{"label", label ? label : ""}, {"action", action_name(webkit_context_menu_item_get_stock_action(entry))}});
  }
  print_line({{"event", "context-menu"}, {"items", items}});
  return FALSE;
}

void on_overlay_changed(GtkWidget* label, GParamSpec*, gpointer) {
  print_line({{"event", "link-overlay"},
              {"text", gtk_label_get_text(GTK_LABEL(label))},
              {"markup", gtk_label_get_label(GTK_LABEL(label))},
              {"visible", static_cast<bool>(gtk_widget_get_visible(label))}});
}

// The label over the view, when the window shows the link line.
void watch_link_overlay(GtkWidget* overlay) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
  for (GList* child = children; child; child = child->next) {
    if (!GTK_IS_LABEL(child->data)) continue;
    g_signal_connect_after(child->data, "notify::label", G_CALLBACK(on_overlay_changed), nullptr);
    g_signal_connect_after(child->data, "notify::visible", G_CALLBACK(on_overlay_changed), nullptr);
  }
  g_list_free(children);
}

// Connected after the shell's own handlers: it sees what they left.
void watch_main_view() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    if (!GTK_IS_BIN(window->data)) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
    if (child && GTK_IS_OVERLAY(child)) {
      watch_link_overlay(child);
      child = gtk_bin_get_child(GTK_BIN(child));
    }
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) continue;
    g_signal_connect_after(child, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect_after(child, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  }
  g_list_free(windows);
}

int report(const velto::RunEnd& end) {
  if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
  return end.status;
}

casement::Result<casement::Context> failing_context() {
  return casement::Error{"context constructor made to fail"};
}

}  // namespace

int main(int argc, char** argv) {
  bool fail_context = false;
  bool fail_setup = false;
  bool watch_view = false;
  std::string fifo;
  std::string bare_label;
  std::string bare_url;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fail-context") == 0) fail_context = true;
    if (std::strcmp(argv[i], "--fail-setup") == 0) fail_setup = true;
    if (std::strcmp(argv[i], "--watch-view") == 0) watch_view = true;
    if (std::strcmp(argv[i], "--print-page-script") == 0) {
      std::fputs(velto::page_bridge_script(velto::application_title).c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--focus-fifo") == 0 && i + 1 < argc) fifo = argv[++i];
    if (std::strcmp(argv[i], "--bare-window") == 0 && i + 2 < argc) {
      bare_label = argv[++i];
      bare_url = argv[++i];
    }
  }
  if (!fifo.empty() && mkfifo(fifo.c_str(), 0600) != 0) return 2;

  auto built = velto::build_context(fail_context ? velto::ContextFactory(failing_context)
                                                 : velto::ContextFactory(velto::generate_context));
  if (auto* end = std::get_if<velto::RunEnd>(&built)) return report(*end);
  auto& context = std::get<casement::Context>(built);
  std::vector<std::string> arguments(argv, argv + argc);
  auto parts = velto::prepare_shell(context, arguments);
  if (!parts) return report({1, parts.error().message});
  auto setup = [=, shell_parts = std::move(parts).value()](casement::AppHandle& app) -> casement::Result<void> {
    if (!bare_label.empty()) {
      auto window = casement::WindowBuilder(app, bare_label, casement::ExternalUrl{bare_url}).build();
      if (!window) return window.error();
      return {};
    }
    auto result = velto::setup_app(app, shell_parts);
    if (result && fail_setup) return casement::Error{"tray made to fail"};
    if (result && !fifo.empty()) focus_on_fifo_input(app, fifo);
    if (result && watch_view) watch_main_view();
    return result;
  };
  auto builder = velto::assemble(casement::SetupStep(std::move(setup)));
  builder.arguments(arguments);
  auto result = builder.run(std::move(context));
  auto end = velto::run_end(result, builder.restart_requested());
  if (end.restart) end.message = casement::start_again(casement::relaunch_arguments(arguments), casement::process::restart_environment()).message;
  return report(end);
}
