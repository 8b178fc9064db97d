// Page-to-native round trips, measured from page JavaScript in the same run:
//   bare:   a page-world script message handler that answers at once (the
//           engine's own message round trip, no bridge around it);
//   bridge: the framework's page API through the relay, the gate and the
//           router to a core command ("plugin:app|version").
// Prints p50 and p99 of one call and the calls per second with 100 in flight.
// Needs a display (xvfb-run) and a session bus (dbus-run-session).

#include "measure_script.hpp"  // generated from measure.js

#include <casement/app.hpp>
#include <casement/linux.hpp>

#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string bench_page(const std::string& call, const std::string& report) {
  return "<!doctype html><script>" + std::string(bench::measure_script) +
         "\nwindow.addEventListener('load', function () { setTimeout(function () {"
         " measureRoundTrips(" + call + ").then(function (r) { " + report + "(JSON.stringify(r)); }); }, 300); });"
         "</script>";
}

void print(const char* name, const std::string& figures) { std::printf("%-7s %s\n", name, figures.c_str()); }

// -- bare engine round trip ----------------------------------------------------

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "1.0.0");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void print_and_quit(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer loop) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  print("bare", text);
  g_free(text);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

void run_bare() {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "result");
  g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(answer_at_once), nullptr);
  g_signal_connect(manager, "script-message-received::result", G_CALLBACK(print_and_quit), loop);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  std::string page = bench_page("function () { return window.webkit.messageHandlers.bare.postMessage('x'); }",
                                "window.webkit.messageHandlers.result.postMessage");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "https://bench.invalid/");
  g_main_loop_run(loop);
  gtk_widget_destroy(window);
  g_object_unref(manager);
  g_main_loop_unref(loop);
}

// -- the bridge ------------------------------------------------------------------

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

constexpr const char* manifest = R"({
  "product_name": "Bridge bench", "version": "1.0.0", "identifier": "org.example.bridgebench",
  "build": {"frontend_dist": "dist"},
  "app": {"with_global_page_api": true, "security": {"capabilities": ["bench"]}},
  "package": {"name": "Bridge bench", "version": "1.0.0", "package_name": "bridge-bench"}
})";
constexpr const char* capability = R"({
  "identifier": "bench", "windows": ["main"], "local": true, "permissions": ["core:default"]
})";

int run_bridge() {
  static const std::vector<std::uint8_t> page = brotli(bench_page(
      "function () { return window.__CASEMENT__.core.invoke('plugin:app|version'); }",
      "(function (r) { window.__CASEMENT__.core.invoke('bench_result', {figures: r}); })"));
  casement::NamedText capabilities[] = {{"capability.json", capability}};
  casement::EmbeddedFiles files;
  files.assets.push_back({"/index.html", page});
  auto context = casement::build_context({"manifest.json", manifest}, capabilities, std::move(files));
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return 1;
  }
  casement::Builder builder;
  builder.backend(casement::linux_platform())
      .invoke_handler([](casement::AppHandle& app, casement::CommandCall& call) {
        if (call.name != "bench_result") return false;
        print("bridge", call.args["figures"].get<std::string>());
        call.responder.resolve(nullptr);
        app.exit(0);
        return true;
      })
      .setup([](casement::AppHandle& app) -> casement::Result<void> {
        auto window = casement::WindowBuilder(app, "main", casement::LocalAsset{"/index.html"}).build();
        if (!window) return window.error();
        return {};
      });
  auto ran = builder.run(std::move(context).value());
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().message.c_str());
    return 1;
  }
  return ran.value();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  run_bare();
  return run_bridge();
}
