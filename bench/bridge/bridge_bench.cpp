// Page-to-native round trips, measured from page JavaScript in the same run:
//   bare:   a page-world script message handler that answers at once (the
//           engine's own message round trip, no bridge around it);
//   bridge: the framework's page API through the relay, the gate and the
//           router to a core command ("plugin:app|version").
// Both pages stay loaded and take turns, one measurement at a time, the order
// swapped every round. Each measurement gives p50 and p99 of one call and the
// calls per second with 100 in flight; the end gives the median and range of
// each figure over the rounds and the ratios of the medians.
// Needs a display (xvfb-run) and a session bus (dbus-run-session).
//   bridge_bench [--rounds N]   (default 5)

#include "measure_script.hpp"  // generated from measure.js

#include <casement/app.hpp>
#include <casement/linux.hpp>

#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string bench_page(const std::string& call, const std::string& turn, const std::string& report) {
  return "<!doctype html><script>" + std::string(bench::measure_script) +
         "\nwindow.addEventListener('load', function () { setTimeout(function () {"
         " measureOnEachTurn(" + call + ", " + turn + ", " + report + "); }, 300); });"
         "</script>";
}

// -- figures -------------------------------------------------------------------

struct Figures {
  double p50_us = 0;
  double p99_us = 0;
  double calls_per_second = 0;
};

Figures read_figures(const std::string& text) {
  auto json = nlohmann::json::parse(text);
  return {json.at("p50_ms").get<double>() * 1000, json.at("p99_ms").get<double>() * 1000,
          json.at("calls_per_second").get<double>()};
}

struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

struct Summary {
  Spread p50;
  Spread p99;
  Spread calls;
};

Summary summarise(const std::vector<Figures>& runs) {
  std::vector<double> p50, p99, calls;
  for (const auto& run : runs) {
    p50.push_back(run.p50_us);
    p99.push_back(run.p99_us);
    calls.push_back(run.calls_per_second);
  }
  return {spread(p50), spread(p99), spread(calls)};
}

void print_run(int round, const char* side, const Figures& figures) {
  std::printf("round %-2d %-7s p50 %7.1f us  p99 %7.1f us  %9.0f calls/s\n", round, side, figures.p50_us,
              figures.p99_us, figures.calls_per_second);
  std::fflush(stdout);
}

void print_summary(const char* side, const Summary& s) {
  std::printf("%-7s %7.1f (%.1f-%.1f)   %7.1f (%.1f-%.1f)   %8.0f (%.0f-%.0f)\n", side, s.p50.median, s.p50.min,
              s.p50.max, s.p99.median, s.p99.min, s.p99.max, s.calls.median, s.calls.min, s.calls.max);
}

// -- turns -----------------------------------------------------------------------

enum Side { bare = 0, bridge = 1 };
const char* side_name(Side side) { return side == bare ? "bare" : "bridge"; }

// Gives each page its turn: a page asks for one and is answered when its
// measurement is next (true) or when all rounds are done (false).
class Turns {
 public:
  explicit Turns(int rounds) : rounds_(rounds) {}

  // `go` answers the page's request for a turn.
  void ask(Side side, std::function<void(bool)> go) {
    waiting_[side] = std::move(go);
    next();
  }

  void report(Side side, const std::string& text) {
    Figures figures = read_figures(text);
    runs_[side].push_back(figures);
    print_run(step_ / 2 + 1, side_name(side), figures);
    ++step_;
  }

  std::function<void()> on_done;

 private:
  // Round r measures bare then bridge when r is even, bridge then bare when odd.
  Side due() const {
    bool first = step_ % 2 == 0;
    bool even_round = (step_ / 2) % 2 == 0;
    return (first == even_round) ? bare : bridge;
  }

  void next() {
    if (step_ >= 2 * rounds_) {
      if (!waiting_[bare] || !waiting_[bridge]) return;
      finish();
      return;
    }
    if (!waiting_[bare] || !waiting_[bridge]) return;  // both pages loaded before the first turn
    Side side = due();
    auto go = std::exchange(waiting_[side], nullptr);
    go(true);
  }

  void finish() {
    std::exchange(waiting_[bare], nullptr)(false);
    std::exchange(waiting_[bridge], nullptr)(false);
    Summary b = summarise(runs_[bare]);
    Summary r = summarise(runs_[bridge]);
    std::printf("\nmedians (min-max) of %d rounds, interleaved\n", rounds_);
    std::printf("        p50 us                    p99 us                    calls/s\n");
    print_summary("bare", b);
    print_summary("bridge", r);
    std::printf("bridge/bare: p50 %.2fx  p99 %.2fx  calls/s %.2fx\n", r.p50.median / b.p50.median,
                r.p99.median / b.p99.median, r.calls.median / b.calls.median);
    std::fflush(stdout);
    if (on_done) on_done();
  }

  int rounds_;
  int step_ = 0;
  std::function<void(bool)> waiting_[2];
  std::vector<Figures> runs_[2];
};

// -- bare engine round trip ----------------------------------------------------

gboolean answer_at_once(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "1.0.0");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

gboolean ask_turn(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer turns) {
  webkit_script_message_reply_ref(reply);
  JSCContext* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(value)));
  static_cast<Turns*>(turns)->ask(bare, [reply, context](bool go) {
    JSCValue* answer = jsc_value_new_boolean(context, go);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_object_unref(context);
    webkit_script_message_reply_unref(reply);
  });
  return TRUE;
}

void take_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer turns) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  static_cast<Turns*>(turns)->report(bare, text);
  g_free(text);
}

// A plain web view of its own, outside the framework.
GtkWidget* open_bare_page(Turns& turns) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "turn", nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "result");
  g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(answer_at_once), nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::turn", G_CALLBACK(ask_turn), &turns);
  g_signal_connect(manager, "script-message-received::result", G_CALLBACK(take_report), &turns);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
  g_object_unref(manager);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  std::string page = bench_page("function () { return window.webkit.messageHandlers.bare.postMessage('x'); }",
                                "function () { return window.webkit.messageHandlers.turn.postMessage(''); }",
                                "function (r) { window.webkit.messageHandlers.result.postMessage(r); }");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "https://bench.invalid/");
  return window;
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

// The bench's own commands from the bridge page: "bench_turn" and "bench_result".
bool take_bench_command(Turns& turns, casement::CommandCall& call) {
  if (call.name == "bench_turn") {
    turns.ask(bridge, [responder = call.responder](bool go) mutable { responder.resolve(go); });
    return true;
  }
  if (call.name == "bench_result") {
    turns.report(bridge, call.args["figures"].get<std::string>());
    call.responder.resolve(nullptr);
    return true;
  }
  return false;
}

int run(int rounds) {
  static const std::vector<std::uint8_t> page = brotli(bench_page(
      "function () { return window.__CASEMENT__.core.invoke('plugin:app|version'); }",
      "function () { return window.__CASEMENT__.core.invoke('bench_turn'); }",
      "function (r) { window.__CASEMENT__.core.invoke('bench_result', {figures: r}); }"));
  casement::NamedText capabilities[] = {{"capability.json", capability}};
  casement::EmbeddedFiles files;
  files.assets.push_back({"/index.html", page});
  auto context = casement::build_context({"manifest.json", manifest}, capabilities, std::move(files));
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return 1;
  }
  Turns turns(rounds);
  GtkWidget* bare_window = nullptr;
  casement::Builder builder;
  builder.backend(casement::linux_platform())
      .invoke_handler([&turns](casement::AppHandle&, casement::CommandCall& call) {
        return take_bench_command(turns, call);
      })
      .setup([&turns, &bare_window](casement::AppHandle& app) -> casement::Result<void> {
        turns.on_done = [weak = app.downgrade()] {
          if (auto alive = weak.lock()) alive->exit(0);
        };
        bare_window = open_bare_page(turns);
        auto window = casement::WindowBuilder(app, "main", casement::LocalAsset{"/index.html"}).build();
        if (!window) return window.error();
        return {};
      });
  auto ran = builder.run(std::move(context).value());
  if (bare_window) gtk_widget_destroy(bare_window);
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().message.c_str());
    return 1;
  }
  return ran.value();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int rounds = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  return run(rounds);
}
