#!/usr/bin/python3
"""The shell's commands from real pages through the bridge object, and the navigate event that
sends the main window to a mail thread. The pages use the page API the shell gives them; none
defines it."""
import os
import shutil
import tempfile

from bed import testcase
from bed.testcase import REPORT_CALL_SCRIPT, START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

# The start page runs `script` once the bridge object is there, with `bridge`, `invoke` and
# `emit` (the framework's page API) in scope, and `report(name, promise)` to post how a call
# settled. Each report waits for the one before, so they arrive in call order.
PAGE = """<!doctype html><script src="/static/app.js"></script><script>
""" + REPORT_CALL_SCRIPT + """var started = setInterval(function () {
  var bridge = window.__VELTO_DESKTOP__;
  if (!bridge) return;
  clearInterval(started);
  var invoke = window.__CASEMENT__.core.invoke;
  var emit = window.__CASEMENT__.event.emit;
  %s
}, 50);
</script>"""

# Runs `script` once the test has put the page `flag` in place (a file in the pages folder).
ON_FLAG = """var waiting_%(flag)s = setInterval(function () {
  fetch("/%(flag)s").then(function (response) {
    if (!response.ok || !waiting_%(flag)s) return;
    clearInterval(waiting_%(flag)s);
    waiting_%(flag)s = null;
    %(script)s
  });
}, 200);"""


def on_flag(flag, script):
    return ON_FLAG % {"flag": flag, "script": script}

NAVIGATE = "velto-desktop-navigate"


def call(name):
    return is_report("call", name=name)


def kind(name):
    return is_report(name)


def notified(record):
    return record["event"] == "notify"


def invalid_args(command, key, detail):
    return f"invalid args `{key}` for command `{command}`: {detail}"


def missing(command, key):
    return invalid_args(command, key, f"command {command} missing required key {key}")


class Commands(BedTestCase):
    def start_page(self, script):
        """The bed with the page running `script`; flags raised with `raise_flag`."""
        self.pages = tempfile.mkdtemp(prefix="velto-pages-")
        self.addCleanup(shutil.rmtree, self.pages, True)
        os.makedirs(os.path.join(self.pages, "en"))
        with open(os.path.join(self.pages, "en", "login"), "w", encoding="utf-8") as page:
            page.write(PAGE % script)
        bed = self.start_bed(pages=self.pages)
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        return bed

    def raise_flag(self, flag):
        with open(os.path.join(self.pages, flag), "w", encoding="utf-8") as page:
            page.write(flag)

    def answers(self, bed, names):
        return [bed.reports.wait_for(call(name), what=f"the page's {name} call to settle")["data"]
                for name in names]

    def test_each_member_answers_and_arguments_are_read_exactly(self):
        bed = self.start_page("""
          report("status", bridge.getNetworkStatus())
          .then(function () { return report("status_with_args", bridge.getNetworkStatus("x", {a: 1})); })
          .then(function () { return report("status_extra_keys", invoke("get_network_status", {url: 5})); })
          .then(function () { return report("open_web", bridge.openExternal("https://other.test/x?q=a%20b#f")); })
          .then(function () { return report("open_mail", bridge.openExternal("mailto:ada@other.test")); })
          .then(function () { return report("open_missing", bridge.openExternal()); })
          .then(function () { return report("open_number", bridge.openExternal(5)); })
          .then(function () { return report("notify_number_title", bridge.notify({title: 5})); })
          .then(function () { return report("notify_number_thread",
                                            bridge.notify({title: "t", body: "b", threadId: 42})); })
          .then(function () { return report("notify_raw_missing_body", invoke("show_notification", {title: "t"})); })
          .then(function () { return report("delete_missing", bridge.deleteOfflineDraft()); })
          .then(function () { return report("delete_object", bridge.deleteOfflineDraft({id: "d1"})); })
          .then(function () { return report("save_missing", invoke("save_offline_draft", {draft: {}})); })
          .then(function () { return report("other_case", invoke("Get_network_status")); })
          .then(function () { return report("extra_letter", invoke("get_network_statuss")); })
          .then(function () {
            var thrown = null;
            try { bridge.notify(null); } catch (error) { thrown = error.name; }
            return report("notify_null", Promise.resolve(thrown));
          })
          .then(function () { return report("version", Promise.resolve(bridge.version)); });
        """)
        expected = [
            ("status", True, True),
            ("status_with_args", True, True),
            ("status_extra_keys", True, True),
            ("open_web", True, None),
            ("open_mail", True, None),
            ("open_missing", False, missing("open_external_url", "url")),
            ("open_number", False, invalid_args("open_external_url", "url",
                                                "invalid type: integer `5`, expected a string")),
            ("notify_number_title", False, invalid_args("show_notification", "title",
                                                        "invalid type: integer `5`, expected a string")),
            ("notify_number_thread", False, invalid_args("show_notification", "threadId",
                                                         "invalid type: integer `42`, expected a string")),
            ("notify_raw_missing_body", False, missing("show_notification", "body")),
            ("delete_missing", False, missing("delete_offline_draft", "id")),
            ("delete_object", False, invalid_args("delete_offline_draft", "id",
                                                  "invalid type: map, expected a string")),
            ("save_missing", False, missing("save_offline_draft", "payload")),
            ("other_case", False, "Command Get_network_status not found"),
            ("extra_letter", False, "Command get_network_statuss not found"),
            ("notify_null", True, "TypeError"),
            ("version", True, testcase.VERSION),
        ]
        answers = self.answers(bed, [name for name, _, _ in expected])
        for (name, ok, value), answer in zip(expected, answers):
            with self.subTest(name):
                self.assertEqual((ok, value), (answer["ok"], answer.get("value")), answer)

        # What the system was asked to open: the two texts exactly, and nothing for the refusals.
        opened = bed.record("opened")
        wait_until(lambda: opened.count() >= 2, 20, "two URLs opened outside")
        self.assertEqual(sorted(["https://other.test/x?q=a%20b#f", "mailto:ada@other.test"]),
                         sorted(r["url"] for r in opened.all()))
        self.assertEqual(0, bed.record("notifications").count(notified), "a refused call shows nothing")

    def test_notify_shapes_its_arguments_by_truthiness(self):
        bed = self.start_page("""
          report("empty", bridge.notify({}))
          .then(function () { return report("falsy", bridge.notify({title: "", body: 0, threadId: ""})); })
          .then(function () { return report("given", bridge.notify({title: "T", body: "B", threadId: "t-1", x: 1})); });
        """)
        for answer in self.answers(bed, ["empty", "falsy", "given"]):
            self.assertEqual((True, None), (answer["ok"], answer.get("value")), answer)
        shown = [(r["summary"], r["body"]) for r in bed.record("notifications").all(notified)]
        self.assertEqual([("Velto Desktop", ""), ("Velto Desktop", ""), ("T", "B")], shown)

    def open_thread_from_away(self, leave, left, name):
        thread = "/en/account/thread/a%20b%2Fc"
        bed = self.start_page(on_flag("go", f'emit("{NAVIGATE}", {{threadId: "a b/c"}});'))
        leave(bed.driver)
        bed.driver.wait_window(left, f"the window to be {name}")
        self.raise_flag("go")
        bed.reports.wait_for(is_load(thread), timeout=30, what=f"{thread} to load")
        bed.driver.wait_window(lambda w: w.mapped and not w.iconified and w.active,
                               "the window to come back mapped, not minimised and focused")
        self.assertEqual(1, bed.requests.count(lambda r: r["path"] == thread))

    def test_the_navigate_event_opens_the_thread_and_shows_a_hidden_window(self):
        self.open_thread_from_away(lambda driver: driver.close_window(), lambda w: not w.mapped,
                                   "hidden by a close request")

    def test_the_navigate_event_opens_the_thread_and_restores_a_minimised_window(self):
        self.open_thread_from_away(lambda driver: driver.minimize(), lambda w: w.iconified, "minimised")

    def test_payloads_without_a_thread_id_text_change_nothing_and_an_empty_id_still_navigates(self):
        # The page listener sees every occurrence; by the time it has seen the four, the shell's
        # own listener has handled them (it runs while the emit is served).
        bed = self.start_page(on_flag("go", """
          var seen = [];
          bridge.onNavigate(function (payload) {
            seen.push(payload);
            if (seen.length === 4) bedReport({kind: "seen", payloads: seen});
          }).then(function () { return emit("%(event)s", null); })
            .then(function () { return emit("%(event)s", {threadId: 42}); })
            .then(function () { return emit("%(event)s", "t1"); })
            .then(function () { return emit("%(event)s", {threadId: null, id: "t1"}); });
        """ % {"event": NAVIGATE}) + on_flag("last", f'emit("{NAVIGATE}", {{threadId: ""}});'))
        bed.driver.minimize()
        bed.driver.wait_window(lambda w: w.iconified, "the window to be minimised")
        self.raise_flag("go")
        seen = bed.reports.wait_for(kind("seen"), timeout=30, what="the page listener's four events")["data"]
        self.assertEqual([{}, {"threadId": 42}, "t1", {"threadId": None, "id": "t1"}], seen["payloads"])
        self.assertTrue(bed.driver.window().iconified, "an unusable payload does not bring the window back")
        self.assertEqual(0, bed.requests.count(lambda r: "/thread/" in r["path"]))

        self.raise_flag("last")
        bed.requests.wait_for(lambda r: r["path"] == "/en/account/thread/", timeout=30,
                              what="the window to ask for the empty thread's URL")
        bed.driver.wait_window(lambda w: w.mapped and not w.iconified and w.active,
                               "the window to come back mapped, not minimised and focused")
        self.assertEqual(["/en/account/thread/"],
                         [r["path"] for r in bed.requests.all(lambda r: "/thread/" in r["path"])])


if __name__ == "__main__":
    testcase.main()
