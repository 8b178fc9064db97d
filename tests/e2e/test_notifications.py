#!/usr/bin/python3
"""Notifications from pages: what reaches the notification server, and a shell that stays
responsive when the server is missing or hangs."""
import json

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report

# The start page runs `script` once the bridge object is there, with `bridge` and
# `invoke` (the framework's page API) in scope and `report(name, promise)` to post
# how a call settled.
PAGE = """<!doctype html><script src="/static/app.js"></script><script>
function report(name, promise) {
  return promise.then(function (value) { return bedReport({kind: "call", name: name, ok: true, value: value}); },
                      function (error) { return bedReport({kind: "call", name: name, ok: false, value: String(error)}); });
}
var started = setInterval(function () {
  var bridge = window.__VELTO_DESKTOP__;
  if (!bridge) return;
  clearInterval(started);
  var invoke = window.__CASEMENT__.core.invoke;
  %s
}, 50);
</script>"""


def call(name):
    return is_report("call", name=name)


def notified(record):
    return record["event"] == "notify"


def visibility(state):
    return is_report("visibility", state=state)


class Notifications(BedTestCase):
    def start_page(self, script, services=()):
        bed = self.start_bed(pages={"en/login": PAGE % script}, services=services)
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        return bed

    def answer(self, bed, name, timeout=20):
        return bed.reports.wait_for(call(name), timeout, f"the page's {name} call to settle")["data"]

    def test_a_pages_notification_reaches_the_server_as_given(self):
        markup = "<b>bold</b> & <i>an unclosed tag"
        long_body = "x" * (1 << 20)
        bed = self.start_page("""
          report("given", bridge.notify({title: "New mail", body: "From Ada", threadId: "t-1"}))
          .then(function () { return report("untitled", bridge.notify({body: "no title"})); })
          .then(function () { return report("markup", bridge.notify({title: %s, body: %s})); })
          .then(function () { return report("long", bridge.notify({title: "long", body: "x".repeat(1 << 20)})); })
          .then(function () { return report("state", invoke("plugin:notification|permission_state")); })
          .then(function () { return report("request", invoke("plugin:notification|request_permission")); })
          .then(function () { return report("granted", invoke("plugin:notification|is_permission_granted")); })
          .then(function () { return report("direct", invoke("plugin:notification|notify",
                                                            {options: {title: "Direct", body: "plug-in"}})); });
        """ % (json.dumps(markup), json.dumps(markup)))
        for name, value in (("given", None), ("untitled", None), ("markup", None), ("long", None),
                            ("state", "granted"), ("request", "granted"), ("granted", True), ("direct", None)):
            with self.subTest(name):
                answer = self.answer(bed, name)
                self.assertEqual((True, value), (answer["ok"], answer.get("value")), answer)

        shown = [(r["app_name"], r["summary"], r["body"]) for r in bed.record("notifications").all(notified)]
        self.assertEqual([("Velto Desktop", "New mail", "From Ada"),
                          ("Velto Desktop", "Velto Desktop", "no title"),
                          ("Velto Desktop", markup, markup),
                          ("Velto Desktop", "long", long_body),
                          ("Velto Desktop", "Direct", "plug-in")], shown)
        first = bed.record("notifications").all(notified)[0]
        self.assertEqual([], first["actions"], "no action: a click does nothing")
        # Each names the application's desktop entry and icon, so desktops group them under it.
        for record in bed.record("notifications").all(notified):
            self.assertEqual(("com.velto.desktop", "com.velto.desktop"),
                             (record["hints"].get("desktop-entry"), record["app_icon"]))

    def test_without_a_notification_server_the_page_gets_a_clear_error(self):
        bed = self.start_page('report("missing", bridge.notify({title: "t", body: "b"}));',
                              services=["--services", "tray"])
        answer = self.answer(bed, "missing")
        self.assertFalse(answer["ok"])
        self.assertIn("org.freedesktop.Notifications", answer["value"])
        self.assert_window_answers(bed)

    def test_a_hung_server_costs_the_page_a_bounded_wait_and_never_freezes_the_window(self):
        bed = self.start_page("""
          report("hung", bridge.notify({title: "one", body: "b"}));
          report("waiting", bridge.notify({title: "two", body: "b"}));
          bedReport({kind: "asked"});
        """, services=["--hang-notifications"])
        bed.reports.wait_for(lambda r: r.get("data", {}).get("kind") == "asked", what="the page to ask")
        bed.record("notifications").wait_for(notified, what="the hung server to take the first call")
        self.assert_window_answers(bed)  # while the server holds the call
        for name in ("hung", "waiting"):
            with self.subTest(name):
                answer = self.answer(bed, name, timeout=30)
                self.assertFalse(answer["ok"])
                self.assertIn("did not answer", answer["value"])
        # The two calls race to the server; whichever came second was given up while it waited.
        self.assertEqual(1, bed.record("notifications").count(notified), "the one given up is never sent")

    def assert_window_answers(self, bed):
        """The window hides, and comes back with its page awake, through the tray."""
        driver = bed.driver
        visible = bed.reports.count(visibility("visible"))
        driver.close_window()
        driver.wait_window(lambda w: not w.mapped, "the window to hide")
        driver.tray_left_click()
        driver.wait_window(lambda w: w.mapped and w.active, "the window to come back")
        bed.reports.wait_for(visibility("visible"), after=visible, what="the page to report itself visible")


if __name__ == "__main__":
    testcase.main()
