#!/usr/bin/python3
"""A page, a frame, a file or a desktop that has gone bad, against the shell, through real pages and
real input: the context menu offers to the system only what the hand-over rule lets go, another
site's frame gets no password dialog, and damaged settings files or blocked folders never stop the
shell."""

import html
import os
import re
import subprocess
import time
import urllib.parse

import dbus

import test_attachments as attachments
from bed import desktop, testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

APP = '<script src="/static/app.js"></script>'
OPEN = "Open Link in Browser"
COPY = "Copy Link Address"


def links_page(links):
    rows = "".join(f'<div style="height:24px"><a id="{name}" href="{html.escape(href)}">{name}</a></div>'
                   for name, href in links)
    return APP + rows


class ContextMenu(BedTestCase):
    # Each link, right-clicked: whether "Open Link in Browser" is offered.
    LINKS = [
        ("web", "https://other.test/from-menu", True),
        ("mail", "mailto:someone@other.test", True),
        ("phone", "tel:+15550100", True),
        ("share", "smb://files.other.test/share/setup.exe", False),
        ("jar", "file:///tmp/tool.jar", False),
        ("program", "bedapp://run?x=1", False),
        ("ftp", "ftp://other.test/x", False),
    ]

    def test_only_web_mail_and_phone_links_are_offered_to_the_system(self):
        page_text = links_page([(name, href) for name, href, _ in self.LINKS])
        bed = self.start_bed(shell=self.probe(), args=("--watch-view",), pages={"en/login": page_text})
        driver, shell = bed.driver, bed.shells[0]
        page = bed.reports.wait_for(is_load("/en/login"))
        for name, href, offered in self.LINKS:
            with self.subTest(href):
                seen = len(shell.view_events())
                driver.click_element(name, page, button=3)
                menu = shell.wait_view_event(lambda r: r["event"] == "context-menu", f"{name}'s menu", after=seen)
                labels = [item["label"] for item in menu["items"]]
                self.assertEqual([OPEN, COPY] if offered else [COPY], labels[:2 if offered else 1], menu)
                self.assertEqual(offered, OPEN in labels, menu)
                driver.wait_for_popup()
                driver.key("Escape")

        with self.subTest("copying another scheme's address hands nothing over"):
            seen = len(shell.view_events())
            driver.click_element("share", page, button=3)
            shell.wait_view_event(lambda r: r["event"] == "context-menu", "the share's menu", after=seen)
            driver.wait_for_popup()
            driver.key("Down", "Return")  # the first item: Copy Link Address

        with self.subTest("the web link still opens outside, and it is the only thing that did"):
            seen = len(shell.view_events())
            driver.click_element("web", page, button=3)
            shell.wait_view_event(lambda r: r["event"] == "context-menu", "the web link's menu", after=seen)
            driver.wait_for_popup()
            driver.key("Down", "Return")
            opened = bed.record("opened").wait_for(lambda r: True, what="the link to be opened outside")
            self.assertEqual("https://other.test/from-menu", opened["url"])
            self.assertEqual(["https://other.test/from-menu"], [r["url"] for r in bed.record("opened").all()])


TYPING_PAGE = APP + """<input id="field" style="position:absolute;left:20px;top:20px;width:300px"
  oninput="bedReport({kind: 'typed', value: this.value})">"""


class HttpAuthentication(BedTestCase):
    def test_no_password_dialog_for_any_frame_and_the_keys_stay_with_the_page(self):
        frames = "".join(f'<iframe src="{src}" style="position:absolute;left:20px;top:{80 + 120 * i}px"></iframe>'
                         for i, src in enumerate(["https://other.test/__auth", "https://velto.test/__auth"]))
        bed = self.start_bed(pages={"en/login": TYPING_PAGE + frames})
        driver, reports = bed.driver, bed.reports
        page = reports.wait_for(is_load("/en/login"))
        shell = bed.shells[0]
        for host in ("other.test", "velto.test"):
            wait_until(lambda: f"HTTP authentication refused for {host}" in shell.stderr(), 20,
                       f"{host}'s challenge to be answered")
        driver.click_element("field", page)
        driver.type_text("secret")
        typed = reports.wait_for(is_report("typed", value="secret"), what="the typing to reach the page's field")
        self.assertEqual("secret", typed["data"]["value"])
        asked = [r for r in bed.record("requests").all() if r["path"] == "/__auth"]
        self.assertEqual(2, len(asked), "each frame asked once; no credentials were sent after a dialog")


class PortalAnswers(BedTestCase):
    """The portal's Response handled once: one that comes before OpenFile returns, and a second one,
    reach no freed memory (this build runs under the address sanitizer) and change nothing."""

    # name, response, first URIs, second URIs, the files the page sees or None for a cancel
    CASES = [
        ("chosen early, then another file", 0, ["letter.txt"], ["notes.txt"], {"letter.txt": "Dear Ada,\n"}),
        ("cancelled early, then a file", 1, [], ["letter.txt"], None),
    ]

    def test_an_early_and_a_second_answer_are_taken_once(self):
        page = attachments.PORTAL_PAGE
        bed = self.start_bed(pages={"en/login": page}, shell=False)
        chooser = bed.record("filechooser")
        bed._start_ready("file-chooser-portal",
                         [desktop.PYTHON, os.path.join(desktop.STANDINS, "file_chooser_portal.py"), chooser.path])
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH))
        folder = os.path.join(bed.env["HOME"], "Attachments")
        os.makedirs(folder)
        for name, text in {"letter.txt": "Dear Ada,\n", "notes.txt": "second file\n"}.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        portal = bed.driver.bus().get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             introspect=False)

        def uris(names):
            return dbus.Array(["file://" + urllib.parse.quote(os.path.join(folder, n)) for n in names], signature="s")

        for name, response, first, second, files in self.CASES:
            with self.subTest(name):
                portal.AnswerNextEarly(dbus.UInt32(response), uris(first), uris(second),
                                       dbus_interface="org.velto.Bed.FileChooser")
                reports = bed.reports.count()
                bed.driver.click_element("single", start)
                if files is None:
                    bed.reports.wait_for(is_report("cancelled", input="single"), 20, "the cancel", after=reports)
                else:
                    seen = bed.reports.wait_for(is_report("files", input="single"), 20, "the files", after=reports)
                    self.assertEqual(sorted(files.items()), sorted((f["name"], f["text"]) for f in seen["data"]["files"]))
                time.sleep(1)  # room for a second answer to do harm
                answers = [r for r in bed.reports.all()[reports:] if is_report("files")(r) or is_report("cancelled")(r)]
                self.assertEqual(1, len(answers), "one answer reached the page")
                bed.driver.assert_shell_alive()

        with self.subTest("the next choice is answered as usual"):
            reports, calls = bed.reports.count(), chooser.count()
            bed.driver.click_element("single", start)
            chooser.wait_for(lambda r: r["event"] == "open-file", 20, "the chooser", after=calls)
            portal.Answer(dbus.UInt32(0), uris(["notes.txt"]), dbus_interface="org.velto.Bed.FileChooser")
            seen = bed.reports.wait_for(is_report("files", input="single"), 20, "the files", after=reports)
            self.assertEqual(["notes.txt"], [f["name"] for f in seen["data"]["files"]])
        self.assertNotIn("AddressSanitizer", bed.shells[0].stderr())


FOCUS_THIEF = APP + """<p>Inbox</p><script>
var calls = 0;
setInterval(function () {
  window.__CASEMENT__.core.invoke("plugin:window|set_focus").then(function () {
    if (++calls % 10 == 0) bedReport({kind: "focus-calls", count: calls});
  });
}, 100);
</script>"""
PASSWORD = "correcthorsebatterystaplepasswd1"  # 32 letters
URGENT = 0x100  # WM_HINTS: the urgency hint


class StolenKeys(BedTestCase):
    def typing_window(self, bed):
        typed = bed.record("typing")
        bed._start_ready("typing-window", [desktop.PYTHON, os.path.join(desktop.STANDINS, "typing_window.py"),
                                           typed.path])
        wid = wait_until(lambda: bed.run_tool("xdotool", "search", "--onlyvisible", "--name", "^Typing window$",
                                              check=False).split(), 20, "the typing window")[0]
        bed.run_tool("xdotool", "windowactivate", "--sync", wid)
        return wid, typed

    def wants_attention(self, bed, wid):
        hints = bed.run_tool("xprop", "-id", str(wid), "-f", "WM_HINTS", "32x", ": $0\n", "WM_HINTS", check=False)
        state = bed.run_tool("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)
        flags = re.search(r"WM_HINTS: (0x[0-9a-f]+)", hints)
        return "_NET_WM_STATE_DEMANDS_ATTENTION" in state or bool(flags and int(flags.group(1), 16) & URGENT)

    def test_a_page_calling_focus_on_a_timer_gets_no_keystrokes_meant_for_another_program(self):
        bed = self.start_bed(pages={"en/login": FOCUS_THIEF})
        driver, reports = bed.driver, bed.reports
        reports.wait_for(is_load("/en/login"))
        typing, typed = self.typing_window(bed)
        after = reports.count()
        reports.wait_for(is_report("focus-calls"), after=after, what="the page to call the focus command")

        with self.subTest("every letter reaches the other program; the shell asks for attention"):
            driver.type_text(PASSWORD)
            wait_until(lambda: (typed.all() or [{}])[-1].get("text") == PASSWORD, 20,
                       f"the typing window to hold all {len(PASSWORD)} letters: {(typed.all() or [{}])[-1]}")
            calls = reports.all(is_report("focus-calls"))[-1]["data"]["count"]
            self.assertGreaterEqual(calls, 10)
            self.assertFalse(driver.window().active, "the page took the focus")
            wait_until(lambda: self.wants_attention(bed, driver.window_id), 10, "the shell to ask for attention")

        with self.subTest("hidden to the tray, the page's calls leave it hidden"):
            driver.activate()
            driver.close_window()
            driver.wait_window(lambda w: not w.mapped, "the window to hide")
            bed.run_tool("xdotool", "windowactivate", "--sync", typing)
            driver.type_text("x")
            wait_until(lambda: (typed.all() or [{}])[-1].get("text") == PASSWORD + "x", 20, "the letter to arrive")
            time.sleep(1)  # ten more calls of the page
            self.assertFalse(driver.window().mapped)

        with self.subTest("a tray click still brings the window forward at once"):
            driver.tray_left_click()
            driver.wait_window(lambda w: w.mapped and w.active, "the window to come forward and take the focus")
            wait_until(lambda: not self.wants_attention(bed, driver.window_id), 10, "the request for attention to end")


WIDTH_PAGE = APP + """<p id="text">Inbox</p><script>
function width() { bedReport({kind: "width", width: window.innerWidth}); }
window.addEventListener("resize", width);
width();
</script>"""
SETTINGS = ("com.velto.desktop", "window-settings.json")


class DamagedSettings(BedTestCase):
    """window-settings.json as it may be found: deep, a FIFO, a link to a device. The window
    appears at the default zoom, a zoom key works and keeps the new level in a fresh file, and what
    was there is kept aside, never read again nor written back."""

    def settings_path(self, bed):
        return os.path.join(bed.env["XDG_CONFIG_HOME"], *SETTINGS)

    def place(self, bed, kind):
        path = self.settings_path(bed)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        for old in os.listdir(os.path.dirname(path)):
            os.unlink(os.path.join(os.path.dirname(path), old))
        if kind == "kept zoom":
            with open(path, "w") as f:
                f.write('{"windows": {"main": {"zoom": 1.5}}}')
        elif kind == "200,000 deep":
            with open(path, "w") as f:
                f.write('{"windows": {"main": {"zoom": 1.5}}, "k": ' + "[" * 200000 + "]" * 200000 + "}")
        elif kind == "a FIFO":
            os.mkfifo(path)
        elif kind == "a link to /dev/zero":
            os.symlink("/dev/zero", path)

    def test_a_damaged_settings_file_never_stops_the_window_or_its_zoom_keys(self):
        bed = self.start_bed(shell=False, pages={"en/login": WIDTH_PAGE})
        default_width = None
        for kind in ("none", "kept zoom", "200,000 deep", "a FIFO", "a link to /dev/zero"):
            with self.subTest(kind):
                self.place(bed, kind)
                after = bed.reports.count()
                shell = bed.start_shell(testcase.Options.shell)
                bed.driver.wait_for_window(shell)
                first = bed.reports.wait_for(is_report("width"), after=after, what="the page's width")["data"]["width"]
                if kind == "none":
                    default_width = first
                elif kind == "kept zoom":
                    self.assertLess(first, default_width, "a kept zoom of 150 % is read")
                else:
                    self.assertEqual(default_width, first, "the default zoom")
                    self.assertIn("window settings unreadable", shell.stderr())
                after = bed.reports.count()
                bed.driver.key("ctrl+minus")
                zoomed = bed.reports.wait_for(is_report("width"), after=after, what="the zoom key to act")
                self.assertGreater(zoomed["data"]["width"], first)
                bed.driver.assert_shell_alive(shell)
                path = self.settings_path(bed)
                self.assertTrue(os.path.isfile(path) and not os.path.islink(path), f"{path} is a fresh file")
                with open(path) as f:
                    self.assertIn('"zoom"', f.read(4096))
                kept = [n for n in os.listdir(os.path.dirname(path)) if ".unreadable-" in n]
                self.assertEqual(0 if kind in ("none", "kept zoom") else 1, len(kept), kept)
                shell.stop()


class BlockedFolders(BedTestCase):
    """The start with each XDG folder unusable: a file in its place, or a read-only mount. The
    window appears, its page loads and answers on the bridge; what needs the folder is off, said
    in one line on standard error."""

    def block(self, bed, variable, how):
        path = os.path.join(bed.env["HOME"], "blocked-" + variable.lower() + ("-file" if "file" in how else "-ro"))
        if how == "a file in the way":
            with open(path, "w") as f:
                f.write("not a folder")
        else:
            os.makedirs(path, exist_ok=True)
            subprocess.run(["mount", "--bind", path, path], check=True)
            subprocess.run(["mount", "-o", "remount,bind,ro", path], check=True)
        return path

    def test_the_shell_starts_whatever_its_folders_are(self):
        bed = self.start_bed(shell=False, pages={"en/login": WIDTH_PAGE})
        for variable in ("XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
            for how in ("a file in the way", "read-only"):
                with self.subTest(f"{variable}: {how}"):
                    path = self.block(bed, variable, how)
                    after = bed.reports.count()
                    shell = bed.start_shell(testcase.Options.shell, env={variable: path})
                    bed.driver.wait_for_window(shell)
                    bed.reports.wait_for(is_report("width"), after=after, what="the page to load")
                    bed.driver.key("ctrl+minus")  # the zoom is kept in the config folder
                    bed.reports.wait_for(is_report("width"), after=after + 1, what="the zoom key to act")
                    bed.driver.assert_shell_alive(shell)
                    said = [line for line in shell.stderr().splitlines() if line.startswith(variable)]
                    self.assertEqual(1, len(said), shell.stderr())
                    self.assertIn("kept only for this session", said[0])
                    self.assertNotIn("web process sandbox off", shell.stderr())
                    self.assertNotIn("AddressSanitizer", shell.stderr())
                    shell.stop()
                    if how == "read-only":
                        subprocess.run(["umount", path], check=True)


LIMITS_PAGE = APP + """<script>
var core = window.__CASEMENT__.core;
function settle(promise) {
  return promise.then(function (v) { return {ok: true, value: v}; }, function (e) { return {ok: false, error: String(e)}; });
}
// Calls `make(i)` one after another until one is refused or `most` are made.
function until_refused(make, most) {
  var made = 0;
  function next() {
    if (made >= most) return Promise.resolve({made: made, error: null});
    return settle(make(made)).then(function (r) {
      if (!r.ok) return {made: made, error: r.error};
      made++;
      return next();
    });
  }
  return next();
}
var chunk = "x".repeat(16 << 20);  // 16 MiB of text
until_refused(function () { return core.invoke("plugin:event|listen", {event: "mail"}); }, 1100)
.then(function (r) { bedReport({kind: "limit", name: "listeners", made: r.made, error: r.error}); })
.then(function () {
  return until_refused(function (i) { return core.invoke("plugin:store|create_store", {path: "page-" + i + ".json"}); }, 100);
}).then(function (r) { bedReport({kind: "limit", name: "stores", made: r.made, error: r.error}); })
.then(function () { return core.invoke("plugin:store|get_store", {path: "page-0.json"}); })
.then(function (rid) {
  return until_refused(function (i) { return core.invoke("plugin:store|set", {rid: rid, key: "k" + i, value: chunk}); }, 10);
}).then(function (r) { bedReport({kind: "limit", name: "store bytes", made: r.made, error: r.error}); })
.then(function () {
  return until_refused(function (i) { return core.invoke("plugin:opener|open_url", {url: "https://other.test/n" + i}); }, 40);
}).then(function (r) { bedReport({kind: "limit", name: "hand-overs", made: r.made, error: r.error}); })
.then(function () { return settle(core.invoke("plugin:event|emit", {event: "mail", payload: {n: 1}})); })
.then(function (r) { bedReport({kind: "limit", name: "emit", made: r.ok ? 1 : 0, error: r.error || null}); });
</script>"""
RESTART_PAGE = APP + """<script>
window.__CASEMENT__.core.invoke("plugin:process|restart").then(null, function (e) {
  bedReport({kind: "limit", name: "restarts", error: String(e)});
});
</script>"""


class PageLimits(BedTestCase):
    """A service page gone bad (an injected script) reaches each bound and gets a clear error;
    the shell keeps serving it, and a real web mail never comes near: it listens for a few events,
    keeps one or two stores of drafts, and opens links one click at a time."""

    def test_each_bound_refuses_with_a_clear_error_and_the_shell_goes_on(self):
        bed = self.start_bed(pages={"en/login": LIMITS_PAGE})
        reports = bed.reports
        expected = {
            "listeners": (1000, "listeners already"),
            "stores": (63, "too many stores"),  # and the application's own drafts store
            "store bytes": (3, "MiB; nothing was set"),  # 48 MiB kept; a fourth 16 MiB would pass 64
            "hand-overs": (20, "URLs were handed to the system within the last minute"),
        }
        for name, (made, error) in expected.items():
            with self.subTest(name):
                report = reports.wait_for(is_report("limit", name=name), 120, f"the {name} bound")["data"]
                self.assertIn(report["made"], (made, made + 1) if name == "stores" else (made,), report)
                self.assertIn(error, report["error"] or "", report)
        with self.subTest("an emit to a thousand listeners is still answered"):
            self.assertEqual(1, reports.wait_for(is_report("limit", name="emit"), 60)["data"]["made"])
        self.assertEqual(20, bed.record("opened").count())
        bed.driver.assert_shell_alive()

    def test_a_page_restarting_the_app_in_a_loop_is_stopped_after_three(self):
        bed = self.start_bed(pages={"en/login": RESTART_PAGE})
        refusal = bed.reports.wait_for(is_report("limit", name="restarts"), 180, "the fourth restart's refusal")
        self.assertIn("restarted 3 times within the last minute", refusal["data"]["error"])
        self.assertEqual(4, bed.reports.count(is_load("/en/login")), "the first run and three restarts")
        bed.driver.assert_shell_alive()


if __name__ == "__main__":
    testcase.main()
