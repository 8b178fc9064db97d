#!/usr/bin/python3
"""The desktop's mail app: mail links from other programs open the compose page the service
registered, the unread count shows on the launcher, the tray and the title, a background start
keeps the window hidden until the next launch, the link under the pointer shows its address, and
notifications name the application's desktop entry."""

import json
import os
import subprocess
import time

from bed import testcase
from bed.testcase import BedTestCase, is_load, is_report
from bed.waits import wait_until

MAIL_LINK = "mailto:a@b.test?subject=Hi%20there&body=x"
ENCODED = "mailto%3Aa%40b.test%3Fsubject%3DHi%2520there%26body%3Dx"
APP_ID = "com.velto.desktop"

# Each attempt reports the DOMException's name it met, or "taken".
TRY = """<script>
function attempt(label, template) {
  var outcome = "taken";
  try { navigator.registerProtocolHandler("mailto", template); } catch (e) { outcome = e.name; }
  bedReport({kind: "attempt", label: label, outcome: outcome});
}
</script>"""

# A page script dispatching what the shell's page-world script dispatches, skipping its checks.
FORGE = """setTimeout(function () {
  document.dispatchEvent(new CustomEvent("casement:web-app", {detail: JSON.stringify(%s)}));
  bedReport({kind: "forged", frame: location.host});
}, 1500);"""

REGISTERING = {
    # The service's top document tries what a browser refuses, and holds two frames.
    "en/login": '<script src="/static/app.js"></script>' + TRY + """<script>
attempt("other host", "https://other.test/en/account/compose?to=%s");
attempt("no placeholder", "/en/account/compose");
</script>
<iframe src="https://other.test/en/frame-other"></iframe>
<iframe id="settings" src="/en/frame-settings"></iframe>""",
    # A frame of another site registers its own compose page, as a browser would let it.
    # It also forges the call the shell's own script would make, later than the settings frame's.
    "en/frame-other": '<script src="/static/app.js"></script>' + TRY +
                      '<script>attempt("frame of another site", "/en/account/compose?to=%s&from=other");' +
                      FORGE % ('{call: "register", scheme: "mailto", '
                               'url: "https://velto.test/en/account/compose?to=%s&from=forged"}') + '</script>',
    # The service's settings frame registers the compose page.
    # ... and forges a badge, which only top documents may set.
    "en/frame-settings": '<script src="/static/app.js"></script>' + TRY +
                         '<script>attempt("same-origin frame", "/en/account/compose?to=%s&from=frame");' +
                         FORGE % '{call: "badge", count: 7}' + '</script>',
    "en/account/compose": '<script src="/static/app.js"></script><p>Compose</p>',
}

COMPOSE = f"/en/account/compose?to={ENCODED}&from=frame"


def settings_file(bed):
    return os.path.join(bed.env["XDG_CONFIG_HOME"], APP_ID, "window-settings.json")


def read_settings(bed):
    try:
        with open(settings_file(bed)) as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def make_shell_the_mail_program(bed, shell):
    """The shell's desktop entry in the bed, the default of mailto: (the recorder's until now)."""
    apps = os.path.join(bed.env["XDG_DATA_HOME"], "applications")
    with open(os.path.join(apps, f"{APP_ID}.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Velto Desktop\n"
                f'Exec={shell} %u\nMimeType=x-scheme-handler/mailto;x-scheme-handler/velto;\n')
    subprocess.run(["update-desktop-database", apps], env=bed.env, check=True)
    subprocess.run(["xdg-mime", "default", f"{APP_ID}.desktop", "x-scheme-handler/mailto"], env=bed.env, check=True)


def xdg_open(bed, link, name):
    """xdg-open as another program calls it; what it starts writes to files of the output folder."""
    out = open(os.path.join(bed.out, f"{name}.stdout"), "wb")
    err = open(os.path.join(bed.out, f"{name}.stderr"), "wb")
    with out, err:
        return bed.procs.start(name, ["xdg-open", link], env=bed.env, stdout=out, stderr=err)


def compose_loads(bed):
    return [r["path"] for r in bed.requests.all(lambda r: r.get("path", "").startswith("/en/account/compose"))]


class MailLinks(BedTestCase):
    def test_a_registered_compose_page_opens_for_mail_links_running_or_not(self):
        bed = self.start_bed(pages=REGISTERING)
        make_shell_the_mail_program(bed, bed.shells[0].argv[0])
        attempts = {}
        for label in ("other host", "no placeholder", "frame of another site", "same-origin frame"):
            attempts[label] = bed.reports.wait_for(is_report("attempt", label=label), what=label)["data"]["outcome"]
        self.assertEqual({"other host": "SecurityError", "no placeholder": "SyntaxError",
                          "frame of another site": "SecurityError", "same-origin frame": "taken"}, attempts)
        kept = wait_until(lambda: read_settings(bed).get("protocol-handlers"), 20, "the kept handler")
        self.assertEqual({"mailto": "https://velto.test/en/account/compose?to=%s&from=frame"}, kept)
        for host in ("other.test", "velto.test"):
            bed.reports.wait_for(is_report("forged", frame=host), what=f"the forged call from {host}")
        time.sleep(1)  # time for a forged call to be taken, were it taken
        self.assertEqual(kept, read_settings(bed)["protocol-handlers"])
        self.assertEqual([], bed.record("launcher").all(lambda r: r["properties"].get("count-visible")))

        # While the shell runs, hidden: the link's program is the shell, which loads the page and shows it.
        bed.driver.close_window()
        bed.driver.wait_window(lambda w: not w.mapped, "the window hidden by its close button")
        xdg_open(bed, MAIL_LINK, "xdg-open-1")
        bed.requests.wait_for(lambda r: r.get("path") == COMPOSE, 30, "the compose page with the link")
        bed.driver.wait_window(lambda w: w.mapped and w.active, "the window shown and focused")
        self.assertEqual([], bed.record("opened").all(lambda r: r.get("url", "").startswith("mailto:")))

        # While it does not run: the link starts it on the compose page.
        bed.shells[0].stop()
        xdg_open(bed, MAIL_LINK + "&attach=/etc/passwd", "xdg-open-2")
        wait_until(lambda: compose_loads(bed).count(COMPOSE) >= 2, 60, "the compose page at start")
        self.assertEqual([COMPOSE, COMPOSE], compose_loads(bed))

    def test_before_any_registration_a_mail_link_only_brings_the_window_forward(self):
        bed = self.start_bed()
        bed.reports.wait_for(is_load("/en/login"))
        bed.driver.close_window()
        bed.driver.wait_window(lambda w: not w.mapped, "the window hidden")
        shell = bed.shells[0].argv[0]
        for _ in range(2):
            self.assertEqual(0, bed.driver.launch_again(shell, MAIL_LINK).exit_status)
        bed.driver.wait_window(lambda w: w.mapped and w.active, "the window shown and focused")
        self.assertEqual(1, bed.shells[0].stderr().count("no page has registered a handler for mailto: links"))
        self.assertEqual([], compose_loads(bed))
        self.assertEqual(1, len(bed.reports.all(is_load("/en/login"))))


BADGE_PAGE = """<script src="/static/app.js"></script>
<button id="three" onclick="navigator.setAppBadge(3)" style="width:200px;height:60px">3</button>
<button id="clear" onclick="navigator.clearAppBadge()" style="width:200px;height:60px">clear</button>
<a id="inbox" href="/en/account/inbox">Inbox</a>
<a id="home" href="https://velto.test/en/account/settings" style="display:block;width:300px;height:40px">velto.test</a>
<a id="phish" href="https://other.test/login" style="display:block;width:300px;height:40px">https://velto.test/login</a>"""


def launcher_count(bed):
    updates = bed.record("launcher").all(lambda r: "count-visible" in r["properties"])
    last = updates[-1]["properties"] if updates else {}
    return last.get("count") if last.get("count-visible") else None


class Badge(BedTestCase):
    def test_the_count_reaches_the_launcher_the_tray_and_the_title_and_clears(self):
        bed = self.start_bed(pages={"en/account/home": BADGE_PAGE,
                                    "en/account/inbox": '<script src="/static/app.js"></script>'
                                                        '<title>(5) Inbox</title><p>Inbox</p>',
                                    "en/login": '<script>location.href = "/en/account/home";</script>'})
        page = bed.reports.wait_for(is_load("/en/account/home"))
        bed.driver.click_element("three", page)
        wait_until(lambda: launcher_count(bed) == 3, 20, "the launcher's count 3")
        bed.driver.wait_window(lambda w: w.title == "Velto Desktop (3)", "the title with the count")
        self.assertIn("3 unread", str(bed.driver.tray_properties()["ToolTip"]))
        self.assertEqual("NeedsAttention", bed.driver.tray_properties()["Status"])

        bed.driver.click_element("clear", page)
        wait_until(lambda: launcher_count(bed) is None, 20, "the launcher's count gone")
        bed.driver.wait_window(lambda w: w.title == "Velto Desktop", "the plain title")
        self.assertNotIn("unread", str(bed.driver.tray_properties()["ToolTip"]))
        self.assertEqual("Active", bed.driver.tray_properties()["Status"])

        # A page that keeps its count before its title gives the same count.
        bed.driver.click_element("inbox", page)
        bed.reports.wait_for(is_load("/en/account/inbox"))
        wait_until(lambda: launcher_count(bed) == 5, 20, "the launcher's count 5 from the title")
        bed.driver.wait_window(lambda w: w.title == "Velto Desktop (5)", "the title with the title's count")

        # An ended page process reloads the page, which gives its count again; a second end
        # shows the local page instead, and the count goes with the page.
        self.assertGreater(bed.driver.kill_web_processes(), 0)
        wait_until(lambda: len(bed.reports.all(is_load("/en/account/inbox"))) == 2, 30, "the page reloaded")
        wait_until(lambda: launcher_count(bed) == 5, 20, "the reloaded page's count")
        bed.driver.kill_web_processes()
        wait_until(lambda: launcher_count(bed) is None, 30, "the count cleared with the page")
        bed.driver.wait_window(lambda w: w.title == "Velto Desktop", "the plain title again")


class LinkLine(BedTestCase):
    def test_hovering_a_link_shows_its_address_and_a_look_alike_shows_where_it_goes(self):
        bed = self.start_bed(shell=self.probe(), args=("--watch-view",),
                             pages={"en/account/home": BADGE_PAGE,
                                    "en/login": '<script>location.href = "/en/account/home";</script>'})
        page = bed.reports.wait_for(is_load("/en/account/home"))
        shell = bed.shells[0]
        for element, text, markup in (
                ("home", "https://velto.test/en/account/settings", "https://<b>velto.test</b>/en/account/settings"),
                ("phish", "Goes to another site: https://other.test/login",
                 "Goes to another site: https://<b>other.test</b>/login")):
            x, y = page["data"]["targets"][element]
            bed.run_tool("xdotool", "mousemove", "--window", str(bed.driver.window_id), str(x), str(y))
            line = shell.wait_view_event(lambda r: r.get("event") == "link-overlay" and r.get("visible") and
                                         r.get("text") == text, f"the link line for #{element}")
            self.assertEqual(markup, line["markup"])
            bed.driver.screenshot(f"link-line-{element}", window=True)
        # Away from links, the line goes.
        bed.run_tool("xdotool", "mousemove", "--window", str(bed.driver.window_id), "5", "700")
        shell.wait_view_event(lambda r: r.get("event") == "link-overlay" and not r.get("visible"), "the line hidden")


class BackgroundStart(BedTestCase):
    def test_hidden_start_loads_the_page_and_the_next_launch_shows_it_without_a_reload(self):
        # The hidden page shows a notification, as a web mail does for new mail.
        notifying = """<script src="/static/app.js"></script><script>
        var started = setInterval(function () {
          if (!window.__VELTO_DESKTOP__) return;
          clearInterval(started);
          window.__VELTO_DESKTOP__.notify({title: "New mail", body: "From Ada"});
        }, 50);</script>"""
        bed = self.start_bed(args=("--hidden",), wait_for_window=False, pages={"en/login": notifying})
        bed.reports.wait_for(is_load("/en/login"), what="the page loaded in the hidden window")
        shown = bed.record("notifications").wait_for(lambda r: r["event"] == "notify", what="the notification")
        self.assertEqual(("New mail", "com.velto.desktop"), (shown["summary"], shown["hints"].get("desktop-entry")))
        time.sleep(1)  # a window that would map at start has done so by now
        out = bed.run_tool("xdotool", "search", "--onlyvisible", "--pid", str(bed.shells[0].pid), "--name", ".",
                           check=False)
        self.assertEqual("", out.strip(), "no window is mapped")
        self.assertTrue(bed.driver.tray_properties())

        self.assertEqual(0, bed.driver.launch_again(bed.shells[0].argv[0]).exit_status)
        bed.driver.wait_for_window()
        bed.driver.wait_window(lambda w: w.mapped and w.title == "Velto Desktop", "the window shown")
        self.assertEqual(1, len(bed.reports.all(is_load("/en/login"))), "no second load")


if __name__ == "__main__":
    testcase.main()
