#!/usr/bin/python3
"""The shell in a Wayland session (weston's headless back end, no X server at all): its page
drawn on the compositor's output, the bridge, a notification and the navigate event from a
real page; a sign-in link handed over by a second launch with its activation token; the tray
and Quit.

What the X11 scenarios read from the window manager (mapped, minimised, focused, sizes) no
Wayland client can read of another client's window; the page's own reports and the session
bus stand in where they can."""
import os
import re
import subprocess

from bed import testcase
from bed.testcase import REPORT_CALL_SCRIPT, START_PATH, USER_AGENT, BedTestCase, is_load, is_report
from bed.waits import wait_until

NAVIGATE = "velto-desktop-navigate"
ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "com.velto.desktop.desktop")
# A block of a colour nothing else on the screen has: found in the compositor's screenshot,
# it shows the page was drawn and reached the output.
MARK = "#12ab34"
MARK_SIZE = (400, 300)

# The start page: once the bridge is there it calls through it and reports each answer; the
# navigate event waits for the test's flag (a page the test puts in place).
PAGE = ("""<!doctype html><script src="/static/app.js"></script>
<div style="position:fixed;left:40px;top:40px;width:%dpx;height:%dpx;background:%s"></div>
<script>
""" + REPORT_CALL_SCRIPT + """var started = setInterval(function () {
  var bridge = window.__VELTO_DESKTOP__;
  if (!bridge) return;
  clearInterval(started);
  report("network", bridge.getNetworkStatus())
    .then(function () { return report("save", bridge.saveOfflineDraft({id: "w1", from: "me@velto.test", to: [], subject: "Wayland"})); })
    .then(function () { return report("list", bridge.listOfflineDrafts()); })
    .then(function () { return report("notify", bridge.notify({title: "From Wayland", body: "B"})); });
  var waiting = setInterval(function () {
    fetch("/go").then(function (response) {
      if (!response.ok || !waiting) return;
      clearInterval(waiting);
      waiting = null;
      window.__CASEMENT__.event.emit("%s", {threadId: "w-1"});
    });
  }, 200);
}, 50);
</script>""") % (MARK_SIZE[0], MARK_SIZE[1], MARK, NAVIGATE)


def call(name):
    return is_report("call", name=name)


class WaylandSession(BedTestCase):
    wayland = True

    def test_the_page_is_drawn_and_its_bridge_notification_and_navigate_event_work(self):
        bed = self.start_bed(pages={"en/login": PAGE}, shell=False)
        # The compositor's own record of what its clients ask for (weston runs with --debug).
        protocol = os.path.join(bed.out, "logs", "weston-protocol.txt")
        with open(protocol, "wb") as out:
            bed.procs.start("weston-debug", ["weston-debug", "proto"], env=bed.env, stdout=out)

        def listening():  # it records a client that comes and goes
            subprocess.run(["wayland-info"], env=bed.env, stdout=subprocess.DEVNULL, check=True)
            with open(protocol, "rb") as f:
                return b"get_registry" in f.read()
        wait_until(listening, 20, "weston-debug to record the compositor's protocol")
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        first = bed.requests.wait_for(lambda r: r["path"] == START_PATH, what=f"a request for {START_PATH}")
        self.assertEqual(("https", "velto.test", USER_AGENT), (first["scheme"], first["host"], first["user_agent"]))
        load = bed.reports.wait_for(is_load(START_PATH), timeout=30, what=f"{START_PATH} to load")["data"]
        self.assertEqual(("object", "visible"), (load["bridge"], load["visibility"]))

        # The load is reported before the page is painted: the output shows it a little later.
        def block_drawn():
            shot = bed.driver.screenshot("page")
            return bed.driver.pixels_of_colour(shot, MARK) >= MARK_SIZE[0] * MARK_SIZE[1]
        wait_until(block_drawn, 30, "the page's block to be drawn on the compositor's output")

        answers = {name: bed.reports.wait_for(call(name), what=f"the page's {name} call")["data"]
                   for name in ("network", "save", "list", "notify")}
        self.assertEqual((True, True), (answers["network"]["ok"], answers["network"]["value"]))
        self.assertTrue(answers["save"]["ok"], answers["save"])
        self.assertEqual([("w1", "Wayland")], [(d["id"], d["subject"]) for d in answers["list"]["value"]])
        self.assertTrue(answers["notify"]["ok"], answers["notify"])
        shown = bed.record("notifications").wait_for(lambda r: r["event"] == "notify", what="the notification")
        self.assertEqual(("From Wayland", "B"), (shown["summary"], shown["body"]))

        # The app id names the desktop entry's StartupWMClass (as WM_CLASS does under X11).
        with open(protocol, encoding="utf-8", errors="replace") as f:
            app_ids = set(re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', f.read()))
        with open(ENTRY, encoding="utf-8") as f:
            startup_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M).group(1)
        self.assertEqual({startup_class}, app_ids)

        with open(os.path.join(bed.pages, "go"), "w", encoding="utf-8") as flag:
            flag.write("go")
        thread = bed.reports.wait_for(is_load("/en/account/thread/w-1"), timeout=30, what="the thread to load")
        self.assertEqual("visible", thread["data"]["visibility"])

    def test_a_link_from_a_second_launch_carries_its_token_and_the_tray_quits(self):
        bed = self.start_bed()
        bed.reports.wait_for(is_load(START_PATH), timeout=30, what=f"{START_PATH} to load")
        monitor = os.path.join(bed.out, "logs", "bus-monitor.txt")
        with open(monitor, "wb") as out:
            bed.procs.start("bus-monitor", ["dbus-monitor", "--address", bed.env["DBUS_SESSION_BUS_ADDRESS"],
                                            "type='method_call',interface='org.gtk.Application'"],
                            env=bed.env, stdout=out)
        bed.driver.wait_for_window()  # a bus round trip: the monitor is listening by now

        # A launcher on Wayland hands the launched program an activation token.
        second = bed.driver.launch_again(bed.shells[0].argv[0], "velto://auth?code=wayland",
                                         env={"XDG_ACTIVATION_TOKEN": "velto-bed-token-1"})
        self.assertEqual(0, second.exit_status, second.stderr())
        self.assertEqual("wayland", bed.record("auth").wait_for(lambda r: True, what="the completion")["code"])
        account = bed.reports.wait_for(is_load("/en/account/"), timeout=30, what="the page after the sign-in")
        self.assertEqual("visible", account["data"]["visibility"])
        with open(monitor, encoding="utf-8", errors="replace") as f:
            calls = f.read()
        self.assertIn('member=Open', calls)
        self.assertRegex(calls, r'string "desktop-startup-id"\s+variant\s+string "velto-bed-token-1"',
                         "the running shell got the launch's token with its links")

        item = bed.record("tray").wait_for(lambda r: r["event"] == "menu", what="the tray host to read the menu")
        labels = [e["properties"].get("label", "") for e in item["layout"]["children"]]
        self.assertEqual(["Open Velto Desktop", "", "Quit"], labels)
        bed.driver.tray_left_click()
        bed.driver.tray_menu_click("Quit")
        self.assertEqual(0, bed.shells[0].wait_exit(), bed.shells[0].stderr())


if __name__ == "__main__":
    testcase.main()
