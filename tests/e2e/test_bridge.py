#!/usr/bin/python3
"""The page bridge from real pages: the gate's admissions and refusals by origin and window,
frames that get nothing done, forged relay messages, many calls in flight and bad input.

The pages only use the page API that the shell puts there; none defines it."""
import json
import signal
import urllib.parse

from bed import testcase
from bed.testcase import BedTestCase
from bed.waits import wait_until

# Page helpers: call(command, args) gives a promise of {ok, value}; done(data) reports once.
HELPERS = """<script src="/static/app.js"></script>
<script>
  function call(command, args) {
    var api = window.__CASEMENT__;
    if (!api) return Promise.resolve({ok: false, value: "no page API"});
    return api.core.invoke(command, args).then(function (v) { return {ok: true, value: v}; },
                                               function (e) { return {ok: false, value: e}; });
  }
  function done(data) {
    data.kind = "bridge"; data.href = location.href;
    data.where = window === window.top ? "top" : "frame";
    // A sandboxed frame has no storage, so no bedReport: it posts by itself.
    if (window.bedReport) bedReport(data);
    else fetch("/__report", {method: "POST", body: JSON.stringify(data)});
  }
</script>"""


LISTEN = "plugin:event|listen"
NETWORK = "get_network_status"


def page(body):
    return HELPERS + "<script>" + body + "</script>"


def bridge_report(test, where="top"):
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "bridge" and data.get("test") == test \
            and data.get("where") == where
    return match


def refusal(command):
    return {"ok": False, "value": f"Command {command} not allowed by ACL"}


# Calls two commands, reports, then goes on to the next origin of the list in its query.
TOUR = page("""
  var query = new URLSearchParams(location.search);
  var rest = JSON.parse(query.get("rest") || "[]");
  Promise.all([call("plugin:event|listen", {event: "tour"}), call("get_network_status")]).then(function (r) {
    done({test: "tour", origin: location.origin, listen: r[0], network: r[1]});
    if (rest.length) {
      setTimeout(function () {
        location.href = rest[0] + "/en/account/tour?rest=" + encodeURIComponent(JSON.stringify(rest.slice(1)));
      }, 200);
    }
  });
""")


def tour_start(origins):
    rest = urllib.parse.quote(json.dumps(origins[1:]))
    return page(f'location.replace("{origins[0]}/en/account/tour?rest={rest}");')


class Gate(BedTestCase):
    def tour(self, bed, origins):
        results = {}
        for origin in origins:
            report = bed.reports.wait_for(lambda r, o=origin: bridge_report("tour")(r) and r["data"]["origin"] == o,
                                          what=f"the calls from {origin}")
            results[origin] = report["data"]
        return results

    def assert_admitted(self, result):
        self.assertTrue(result["listen"]["ok"], result)
        self.assertIsInstance(result["listen"]["value"], int, result)
        self.assertTrue(result["network"]["ok"], result)

    def assert_refused(self, result):
        self.assertEqual(refusal(LISTEN), result["listen"], result)
        self.assertEqual(refusal(NETWORK), result["network"], result)

    def test_the_service_and_its_subdomains_over_https_only(self):
        # Plain http never loads in the window (it is requested over https instead): see test_hostile.
        origins = ["https://velto.test", "https://velto.test:444", "https://mail.velto.test"]
        bed = self.start_bed(pages={"en/login": tour_start(origins), "en/account/tour": TOUR})
        results = self.tour(bed, origins)
        self.assert_admitted(results["https://velto.test"])
        self.assert_refused(results["https://velto.test:444"])
        self.assert_admitted(results["https://mail.velto.test"])

    def test_the_development_origin_port_3000_only(self):
        origins = ["http://localhost:3000", "http://localhost:3001"]
        bed = self.start_bed(shell=self.probe(), pages={"en/account/tour": TOUR},
                             args=("--bare-window", "main", "http://localhost:3000/en/account/tour?rest=" +
                                   urllib.parse.quote(json.dumps(origins[1:]))))
        results = self.tour(bed, origins)
        self.assert_admitted(results["http://localhost:3000"])
        self.assert_refused(results["http://localhost:3001"])

    def test_a_window_with_another_label_is_refused(self):
        bed = self.start_bed(shell=self.probe(), pages={"en/account/tour": TOUR},
                             args=("--bare-window", "other", "https://velto.test/en/account/tour"))
        self.assert_refused(self.tour(bed, ["https://velto.test"])["https://velto.test"])


# A frame tries every way it has; it reports what it saw, and whether anything answered.
FRAME = page("""
  var seen = {api: typeof window.__CASEMENT__, webkit: typeof window.webkit, parent: "closed"};
  try { seen.parent = typeof window.parent.document; } catch (e) { seen.parent = "SecurityError"; }
  var answers = 0;
  document.addEventListener("casement:answer", function () { answers++; });
  document.dispatchEvent(new CustomEvent("casement:request", {detail: JSON.stringify(
      {id: 1, cmd: "plugin:event|emit", args: {event: "velto-desktop-navigate", payload: {threadId: "from-frame"}}})}));
  call("plugin:event|emit", {event: "velto-desktop-navigate", payload: {threadId: "from-frame"}}).then(function (r) {
    setTimeout(function () {
      seen.call = r; seen.answers = answers; seen.test = "frame"; seen.name = window.name;
      done(seen);
    }, 500);
  });
""")


class Frames(BedTestCase):
    def test_frames_of_any_origin_get_nothing_done(self):
        frames = ('<iframe name="cross" src="https://mail.velto.test/frame"></iframe>'
                  '<iframe name="sandboxed" sandbox="allow-scripts" src="/frame"></iframe>'
                  '<iframe name="same" src="/frame"></iframe>')
        bed = self.start_bed(pages={"en/login": page('done({test: "top", api: typeof window.__CASEMENT__});') + frames,
                                    "frame": FRAME})
        top = bed.reports.wait_for(bridge_report("top"), what="the top document")["data"]
        self.assertEqual("object", top["api"], "the top document has the page API")
        match = bridge_report("frame", "frame")
        wait_until(lambda: bed.reports.count(match) >= 3, 30, "the three frames' reports")
        names = {r["data"]["name"]: r["data"] for r in bed.reports.all(match)}
        self.assertEqual({"cross", "sandboxed", "same"}, set(names))
        for name, data in names.items():
            with self.subTest(name):
                self.assertEqual("undefined", data["api"], data)
                self.assertEqual("undefined", data["webkit"], data)
                self.assertEqual({"ok": False, "value": "no page API"}, data["call"], data)
                self.assertEqual(0, data["answers"], "nothing answered the frame's forged request")
        self.assertEqual("SecurityError", names["cross"]["parent"])
        self.assertEqual("SecurityError", names["sandboxed"]["parent"])
        self.assertEqual(0, bed.requests.count(lambda r: "from-frame" in r["path"]), "no navigation happened")


# A page on a refused origin forges the relay's messages and replaces the page API.
FORGER = page("""
  var answers = [];
  document.addEventListener("casement:answer", function (e) { answers.push(e.detail); });
  function forge(detail) { document.dispatchEvent(new CustomEvent("casement:request", {detail: detail})); }
  var navigate = {id: 1, cmd: "plugin:event|emit",
                  args: {event: "velto-desktop-navigate", payload: {threadId: "forged"}}};
  forge(JSON.stringify(navigate));
  navigate.id = 2;
  forge("https://velto.test/en/account/\\n" + JSON.stringify(navigate));
  forge({url: "https://velto.test/", cmd: "plugin:event|emit"});
  forge("not json");
  var fake = {core: {invoke: function () { return Promise.resolve("fake"); }}};
  window.__CASEMENT__ = fake;
  var handler = "none";
  try { window.webkit.messageHandlers.casement.postMessage("x"); } catch (e) { handler = e.name; }
  setTimeout(function () {
    done({test: "forger", answers: answers.map(function (a) { return JSON.parse(a); }), handler: handler});
  }, 1000);
""")

# Many calls at once, large arguments, unknown commands.
LOAD = page("""
  var started = Date.now();
  var calls = [];
  for (var i = 0; i < 100; i++) calls.push(call(i % 2 ? "plugin:app|version" : "get_network_status"));
  // A call's text with line feeds of its own, and a text with a NUL, among the calls of this task.
  var spaced = null;
  document.addEventListener("casement:answer", function (e) {
    var answer = JSON.parse(e.detail);
    if (answer.id === 900001) spaced = answer;
  });
  document.dispatchEvent(new CustomEvent("casement:request",
      {detail: '{"id": 900001,\\n "cmd": "plugin:app|version"}'}));
  document.dispatchEvent(new CustomEvent("casement:request", {detail: '{"id": 900002, \\u0000'}));
  for (var k = 0; k < 10; k++) calls.push(call("plugin:app|version"));
  Promise.all(calls).then(function (inflight) {
    var big = "x".repeat(10 * 1024 * 1024);
    var received = null;
    return window.__CASEMENT__.event.listen("big", function (e) { received = e.payload.length; }).then(function () {
      return Promise.all([call("plugin:event|emit", {event: "big", payload: big}),
                          call("get_network_status", {junk: big}),
                          call("nope"), call("plugin:nope|x"), call("plugin:app|nope"),
                          call("plugin:event|listen", {event: 5})]);
    }).then(function (bad) {
      var flood = [];
      for (var j = 0; j < 5000; j++) flood.push(call("plugin:app|version"));
      return Promise.all(flood).then(function (answers) {
        setTimeout(function () {
          done({test: "load", inflight: inflight, spaced: spaced, bad: bad, received: received,
                flood: answers.filter(function (a) { return a.ok && a.value === "1.0.7"; }).length});
        }, 500);
      });
    });
  });
""")


class BadInput(BedTestCase):
    def test_forged_relay_messages_and_a_replaced_api_run_nothing(self):
        bed = self.start_bed(pages={"en/login": page('location.replace("https://velto.test:444/en/account/forger");'),
                                    "en/account/forger": FORGER})
        data = bed.reports.wait_for(bridge_report("forger"), what="the forger's report")["data"]
        self.assertEqual("TypeError", data["handler"], "the page's own world has no message handler")
        self.assertEqual([
            {"id": 1, "ok": False, "value": "Command plugin:event|emit not allowed by ACL"},
            {"id": None, "ok": False, "value": "malformed message: not JSON"},
            {"id": None, "ok": False, "value": "malformed message: not JSON"},
        ], data["answers"])
        self.assertEqual(0, bed.requests.count(lambda r: "forged" in r["path"]), "the forged event navigated")

    def test_many_calls_large_arguments_and_unknown_commands_are_all_answered(self):
        bed = self.start_bed(pages={"en/login": LOAD})
        data = bed.reports.wait_for(bridge_report("load"), timeout=120, what="the load page's report")["data"]
        self.assertEqual(110, len(data["inflight"]))
        self.assertEqual({"id": 900001, "ok": True, "value": "1.0.7"}, data["spaced"])
        self.assertTrue(all(r["ok"] for r in data["inflight"]), data["inflight"])
        emit, network, unknown, unknown_plugin, unknown_core, bad_event = data["bad"]
        self.assertEqual({"ok": True, "value": None}, emit)
        self.assertEqual(10 * 1024 * 1024, data["received"], "the page listener got the whole payload")
        self.assertTrue(network["ok"], network)
        self.assertEqual({"ok": False, "value": "Command nope not found"}, unknown)
        self.assertEqual(refusal("plugin:nope|x"), unknown_plugin)
        self.assertEqual(refusal("plugin:app|nope"), unknown_core)
        self.assertFalse(bad_event["ok"])
        self.assertEqual(5000, data["flood"])
        self.assertTrue(bed.shells[0].running())


class Ending(BedTestCase):
    def test_a_termination_signal_ends_the_shell_with_status_0_and_nothing_leaked(self):
        bed = self.start_bed(pages={"en/login": page('call("plugin:event|listen", {event: "x"}).then(function (r) {'
                                                     ' done({test: "listening", r: r}); });')})
        bed.reports.wait_for(bridge_report("listening"), what="the page to listen")
        bed.driver.send_signal(signal.SIGTERM)
        shell = bed.shells[0]
        self.assertEqual(0, shell.wait_exit(30), shell.stderr())
        self.assertNotIn("LeakSanitizer", shell.stderr())


if __name__ == "__main__":
    testcase.main()
