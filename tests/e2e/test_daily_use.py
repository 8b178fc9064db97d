#!/usr/bin/python3
"""A window that stays open all day: a second launch brings it back, the browser's keys and
zoom (kept between runs), spelling and the context menu, the desktop's colour scheme, and
recovery from an ended page process or an unreachable service."""
import json
import os

from bed import testcase
from bed.testcase import SERVICE, START_PATH, BedTestCase, is_load, is_report

# Reports the page's zoom as the page sees it whenever it changes, its shows (also from the
# back-forward cache) and the keys that reach it.
SHOWN_AND_ZOOM = """<script src="/static/app.js"></script><script>
  var seen = "";
  setInterval(function () {
    var now = String(innerWidth);
    if (now !== seen) bedReport({kind: "zoom", width: innerWidth, first: !seen});
    seen = now;
  }, 50);
  addEventListener("pageshow", function () { bedReport({kind: "shown", path: location.pathname}); });
</script>"""
KEYS_PAGE = "<!doctype html>" + SHOWN_AND_ZOOM + """
<a id="next" href="/en/account/next" style="font-size:40px">next</a>
<input id="field" style="font-size:30px">
<script>
  document.addEventListener("keydown", function (e) {
    bedReport({kind: "key", key: e.key, ctrl: e.ctrlKey, alt: e.altKey, in: document.activeElement.id});
  });
</script>"""
NEXT_PAGE = "<!doctype html>" + SHOWN_AND_ZOOM + "<p>next</p>"

# A field to type a misspelt word into, a link, and the page's colour scheme as it changes.
MENU_PAGE = """<!doctype html><script src="/static/app.js"></script>
<div><span id="text" contenteditable="true" spellcheck="true"
  style="font-size:40px;display:inline-block;min-width:40px;min-height:50px;border:1px solid"></span></div>
<p><a id="link" href="https://other.test/from-menu" style="font-size:40px">a link</a></p>
<script>
  var dark = matchMedia("(prefers-color-scheme: dark)");
  function scheme() { bedReport({kind: "scheme", dark: dark.matches}); }
  dark.addEventListener("change", scheme);
  scheme();
  document.getElementById("text").addEventListener("input", function () {
    bedReport({kind: "typed", targets: bedTargets()});
  });
</script>"""

# Keeps one draft, and reports the drafts and the bridge's answer on every load.
DRAFTS_PAGE = """<!doctype html><script src="/static/app.js"></script><script>
(function () {
  function ready(run) {
    if (window.__VELTO_DESKTOP__) return run(window.__VELTO_DESKTOP__);
    setTimeout(function () { ready(run); }, 20);
  }
  ready(async function (d) {
    var listed = await d.listOfflineDrafts();
    if (listed.length === 0) {
      await d.saveOfflineDraft({from: "me@velto.test", to: [], subject: "kept", text_body: "half written"});
      listed = await d.listOfflineDrafts();
    }
    bedReport({kind: "bridge", network: await d.getNetworkStatus(),
               drafts: listed.map(function (p) { return [p.id, p.subject, p.text_body]; })});
  });
})();
</script><p>drafts</p>"""

LOCAL = "casement://localhost"
TEAL = "#0F766E"  # the local pages' button, in the app's colours


def shown(window):
    return window.mapped and not window.iconified and window.active


def visibility(state):
    return is_report("visibility", state=state)


def local_page(name):
    return lambda r: r["event"] == "load" and r["uri"].startswith(f"{LOCAL}/{name}?url=")


class SecondLaunch(BedTestCase):
    def test_a_launch_without_links_brings_the_window_back_as_it_was(self):
        bed = self.start_bed()
        driver = bed.driver
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        for name, leave, left in (("hidden by a close request", driver.close_window, lambda w: not w.mapped),
                                  ("minimised", driver.minimize, lambda w: w.iconified)):
            with self.subTest(name):
                visible_reports = bed.reports.count(visibility("visible"))
                leave()
                driver.wait_window(left, f"the window to be {name}")
                second = driver.launch_again(bed.shells[0].argv[0])
                self.assertEqual(0, second.exit_status, second.stderr())
                driver.wait_window(shown, "the window to come back mapped, not minimised and focused")
                bed.reports.wait_for(visibility("visible"), after=visible_reports,
                                     what="the same document to become visible again")
                self.assertEqual(1, bed.reports.count(is_load(START_PATH)), "the page was not reloaded")
                self.assertEqual(1, bed.requests.count(lambda r: r["path"] == START_PATH))
        self.assertTrue(bed.shells[0].running())


class Keys(BedTestCase):
    def test_the_browser_keys_and_a_zoom_kept_between_runs(self):
        bed = self.start_bed(pages={"en/login": KEYS_PAGE, "en/account/next": NEXT_PAGE})
        driver = bed.driver
        reports = bed.reports
        reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        first = reports.wait_for(is_report("zoom", first=True), what="the page's first zoom report")
        self.assertEqual(1280, first["data"]["width"])

        # The engine's page zoom scales CSS pixels: the page sees a narrower viewport (its
        # devicePixelRatio stays 1).
        def zoom_to(ratio, act):
            after = reports.count()
            act()
            reports.wait_for(lambda r: is_report("zoom")(r) and abs(r["data"]["width"] - 1280 / ratio) <= 2,
                             after=after, what=f"the page to see a zoom of {ratio}")

        with self.subTest("zoom keys and Ctrl+scroll"):
            zoom_to(1.1, lambda: driver.key("ctrl+plus"))
            zoom_to(1.25, lambda: driver.key("ctrl+equal"))
            zoom_to(1.1, lambda: driver.key("ctrl+minus"))
            zoom_to(1.0, lambda: driver.key("ctrl+0"))
            zoom_to(0.9, lambda: driver.scroll(600, 500, up=False, modifiers=("ctrl",)))
            zoom_to(1.0, lambda: driver.scroll(600, 500, up=True, modifiers=("ctrl",)))

        page = reports.all(is_load(START_PATH))[-1]
        with self.subTest("keys of a text field reach the page; the window's own do not"):
            driver.click_element("field", page)
            after = reports.count()
            driver.type_text("ab")
            for keys in ("ctrl+a", "ctrl+z", "ctrl+Left", "shift+Home", "alt+b"):
                driver.key(keys)
            driver.key("ctrl+r")  # the last key: the page reloads
            reports.wait_for(is_load(START_PATH), after=after, what="Ctrl+R to reload the page")
            keys = [(r["data"]["key"], r["data"]["ctrl"], r["data"]["alt"], r["data"]["in"])
                    for r in reports.all(is_report("key"))]
            for key in (("a", False, False, "field"), ("a", True, False, "field"), ("z", True, False, "field"),
                        ("ArrowLeft", True, False, "field"), ("Home", False, False, "field"),
                        ("b", False, True, "field")):
                self.assertIn(key, keys)
            self.assertNotIn(("r", True, False, "field"), keys, "Ctrl+R is the window's")

        with self.subTest("F5 reloads"):
            after = reports.count()
            driver.key("F5")
            reports.wait_for(is_load(START_PATH), after=after, what="F5 to reload the page")

        with self.subTest("Alt+Left and Alt+Right go back and forward"):
            page = reports.all(is_load(START_PATH))[-1]
            driver.click_element("next", page)
            reports.wait_for(is_report("shown", path="/en/account/next"), what="the next page")
            after = reports.count()
            driver.key("alt+Left")
            reports.wait_for(is_report("shown", path=START_PATH), after=after, what="Alt+Left to go back")
            after = reports.count()
            driver.key("alt+Right")
            reports.wait_for(is_report("shown", path="/en/account/next"), after=after, what="Alt+Right to go on")

        with self.subTest("Ctrl+W hides the window, which keeps its page"):
            driver.key("ctrl+w")
            driver.wait_window(lambda w: not w.mapped, "Ctrl+W to hide the window")
            self.assertTrue(bed.shells[0].running())
            driver.tray_left_click()
            driver.wait_window(shown, "the window to come back")

        with self.subTest("Ctrl+Q quits, and the zoom is kept for the next run"):
            zoom_to(1.1, lambda: driver.key("ctrl+plus"))
            zoom_to(1.25, lambda: driver.key("ctrl+plus"))
            driver.key("ctrl+q")
            self.assertEqual(0, bed.shells[0].wait_exit(), bed.shells[0].stderr())
            settings = os.path.join(bed.env["XDG_CONFIG_HOME"], "com.velto.desktop", "window-settings.json")
            with open(settings, encoding="utf-8") as f:
                self.assertEqual({"windows": {"main": {"zoom": 1.25}}}, json.load(f))
            after = reports.count()
            bed.start_shell(bed.shells[0].argv[0])
            driver.wait_for_window(bed.shells[1])
            report = reports.wait_for(is_report("zoom", first=True), after=after, what="the next run's page")
            self.assertAlmostEqual(1280 / 1.25, report["data"]["width"], delta=2)


class MenuAndLook(BedTestCase):
    def test_spelling_suggestions_the_link_items_and_the_desktops_colour_scheme(self):
        bed = self.start_bed(shell=self.probe(), args=("--watch-view",), pages={"en/login": MENU_PAGE},
                             services=["--services", "notifications,tray,portal", "--color-scheme", "1"])
        driver, reports, shell = bed.driver, bed.reports, bed.shells[0]
        page = reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")

        with self.subTest("the portal's color-scheme, at start and as it changes"):
            reports.wait_for(is_report("scheme", dark=True), what="the page to see the portal's dark preference")
            for value, dark in ((2, False), (1, True), (0, False)):
                after = reports.count()
                driver.portal_color_scheme(value)
                reports.wait_for(is_report("scheme", dark=dark), after=after,
                                 what=f"the page to follow color-scheme {value}")

        with self.subTest("a link's menu: open in the browser and copy, no new window, no download"):
            seen = len(shell.view_events())
            driver.click_element("link", page, button=3)
            menu = shell.wait_view_event(lambda r: r["event"] == "context-menu", "the link's menu", after=seen)
            labels = [item["label"] for item in menu["items"]]
            actions = [item["action"] for item in menu["items"]]
            self.assertEqual(["Open Link in Browser", "Copy Link Address"], labels[:2], menu)
            for refused in ("open-link-in-new-window", "download-link-to-disk", "copy-link-to-clipboard"):
                self.assertNotIn(refused, actions)
            driver.wait_for_popup()
            driver.key("Down", "Return")
            opened = bed.record("opened").wait_for(lambda r: True, what="the link to be opened outside")
            self.assertEqual("https://other.test/from-menu", opened["url"])
            self.assertEqual(1, reports.count(is_load(START_PATH)), "the window stayed on its page")

        with self.subTest("a misspelt word gets suggestions"):
            driver.click_element("text", page)
            driver.type_text("wrnglyspeled ")
            reports.wait_for(is_report("typed"), what="the word to be typed")
            typed = reports.all(is_report("typed"))[-1]
            seen = len(shell.view_events())
            driver.click_element("text", typed, button=3)
            menu = shell.wait_view_event(lambda r: r["event"] == "context-menu", "a context menu", after=seen)
            actions = [item["action"] for item in menu["items"]]
            self.assertIn("spelling-guess", actions, menu)
            self.assertIn("ignore-spelling", actions, menu)


class Recovery(BedTestCase):
    def test_an_ended_page_process_reloads_once_then_the_stopped_page_with_its_button(self):
        bed = self.start_bed(shell=self.probe(), args=("--watch-view",), pages={"en/login": DRAFTS_PAGE})
        driver, reports, shell = bed.driver, bed.reports, bed.shells[0]
        kept = reports.wait_for(is_report("bridge"), what="the page's draft")["data"]["drafts"]
        self.assertEqual(1, len(kept))

        with self.subTest("the first end reloads the page, with the bridge and the drafts"):
            after = reports.count()
            self.assertGreater(driver.kill_web_processes(), 0)
            report = reports.wait_for(is_report("bridge"), after=after, what="the reloaded page's bridge")
            self.assertEqual(True, report["data"]["network"])
            self.assertEqual(kept, report["data"]["drafts"])
            self.assertEqual(2, reports.count(is_load(START_PATH)))
            self.assertEqual([], [r for r in shell.view_events("load") if r["uri"].startswith(LOCAL)])

        with self.subTest("a second end within a minute shows the local page; its button reloads"):
            driver.kill_web_processes()
            shell.wait_view_event(local_page("page-stopped.html"), "the page-stopped page")
            driver.wait_for_colour("page-stopped", TEAL)
            self.assertEqual(2, reports.count(is_load(START_PATH)), "no reload of its own")
            after = reports.count()
            driver.key("Return")  # the button has the focus
            report = reports.wait_for(is_report("bridge"), after=after, what="the page after Reload")
            self.assertEqual(kept, report["data"]["drafts"])
            self.assertEqual([], bed.record("opened").all(), "nothing went outside")

    def test_an_unreachable_service_shows_the_local_page_until_it_answers(self):
        bed = self.start_bed(shell=False)
        bed.stop_service()
        shell = bed.start_shell(self.probe(), ["--watch-view"])
        bed.driver.wait_for_window(shell)
        load = shell.wait_view_event(local_page("unreachable.html"), "the unreachable page")
        self.assertIn("url=" + "https%3A%2F%2Fvelto.test%2Fen%2Flogin", load["uri"])
        bed.driver.wait_for_colour("unreachable", TEAL)
        bed.start_service()
        bed.reports.wait_for(is_load(START_PATH), timeout=45, what="the service's page, without a click")
        self.assertEqual(SERVICE + START_PATH, shell.view_events("load")[-1]["uri"])
        self.assertEqual([], bed.record("opened").all(), "nothing went outside")


if __name__ == "__main__":
    testcase.main()
