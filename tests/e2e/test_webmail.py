#!/usr/bin/python3
"""A web mail's day as in a browser, through real pages: staying signed in across a quit, a kill
and a restart; the web's own notifications; the windows the web mail opens itself (a print view
that prints on load, a picture viewer, window.close()); links the page handles itself; find in
page."""
import glob
import os
import signal
import sqlite3
import stat
import subprocess
import time

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

# -- staying signed in --------------------------------------------------------------------------

SIGN_IN = """<!doctype html><script src="/static/app.js"></script>
<p>Sign in to your mail</p>
<script>
// The sign-in form's answer sets the cookies (as a real web mail's does), then the app reports.
if (!/wm_remember=/.test(document.cookie)) {
  fetch("/api/webmail/sign-in?next=/en/account/signed-in", {credentials: "same-origin"})
    .then(function () { bedReport({kind: "signed-in", cookies: document.cookie}); });
}
</script>"""


def cookies_of(request):
    header = request.get("cookie") or ""
    return dict(part.strip().split("=", 1) for part in header.split(";") if "=" in part)


def data_folder(bed):
    return os.path.join(bed.env["XDG_DATA_HOME"], "com.velto.desktop", "web")


class StayingSignedIn(BedTestCase):
    def start_page_request(self, bed, after):
        return bed.requests.wait_for(lambda r: r["path"] == START_PATH and r["host"] == "velto.test", 30,
                                     "the start page's request", after=after)

    def test_both_cookies_survive_a_kill_a_quit_and_a_restart(self):
        bed = self.start_bed(pages={"en/login": SIGN_IN})
        signed_in = bed.reports.wait_for(is_report("signed-in"), 30, "the sign-in")
        self.assertIn("wm_remember=", signed_in["data"]["cookies"])
        sent = bed.requests.wait_for(lambda r: r["path"] == "/en/account/signed-in", 20, "the app after sign-in")
        session = cookies_of(sent)["wm_session"]
        # A few seconds after the cookies were set, the shell is killed.
        time.sleep(3)
        os.kill(bed.shells[0].pid, signal.SIGKILL)
        self.assertEqual(-signal.SIGKILL, bed.shells[0].wait_exit())

        for quit in (lambda shell: bed.driver.tray_menu_click("Quit"), None):
            seen = bed.requests.count()
            shell = bed.start_shell(testcase.Options.shell)
            cookies = cookies_of(self.start_page_request(bed, seen))
            self.assertEqual(session, cookies.get("wm_session"), "the session cookie")
            self.assertTrue(cookies.get("wm_remember", "").startswith("r"), "the cookie with a lifetime")
            if quit:
                bed.driver.wait_for_window(shell)
                time.sleep(1)  # the tray item of this run
                quit(shell)
                self.assertEqual(0, shell.wait_exit())

        # Private to the user: folders 0700, files 0600.
        for root in (data_folder(bed), os.path.join(bed.env["XDG_CACHE_HOME"], "com.velto.desktop", "web")):
            self.assertEqual(0o700, stat.S_IMODE(os.stat(root).st_mode), root)
        for name in ("session-cookies.json", "cookies.sqlite"):
            path = os.path.join(data_folder(bed), name)
            self.assertEqual(0o600, stat.S_IMODE(os.stat(path).st_mode), path)
        self.assertEqual(1, bed.reports.count(is_report("signed-in")), "signed in once, never again")
        # The engine's own database holds the cookie with a lifetime only; the session cookie
        # came back from the shell's file.
        with sqlite3.connect(os.path.join(data_folder(bed), "cookies.sqlite")) as db:
            names = {name for (name,) in db.execute("SELECT name FROM moz_cookies")}
        self.assertEqual({"wm_remember"}, names)

    def test_damaged_cookie_files_are_set_aside_and_the_shell_starts_signed_out(self):
        bed = self.start_bed(pages={"en/login": SIGN_IN}, shell=False)
        os.makedirs(data_folder(bed))
        damaged = {"session-cookies.json": b'{"sessionCookies": [{"name": 1}', "cookies.sqlite": b"\0garbage" * 100}
        for name, text in damaged.items():
            with open(os.path.join(data_folder(bed), name), "wb") as f:
                f.write(text)
        shell = bed.start_shell(testcase.Options.shell)
        request = self.start_page_request(bed, 0)
        self.assertEqual({}, cookies_of(request))
        bed.reports.wait_for(is_report("signed-in"), 30, "a new sign-in")
        self.assertTrue(shell.running())
        for name, text in damaged.items():
            aside = glob.glob(os.path.join(data_folder(bed), name + ".unreadable-*"))
            self.assertEqual(1, len(aside), name)
            with open(aside[0], "rb") as f:
                self.assertEqual(text, f.read(), f"{name} kept as it was")
        self.assertIn("set aside", shell.stderr())


# -- notifications ------------------------------------------------------------------------------

NOTIFYING = """<!doctype html><script src="/static/app.js"></script>
<style>button {display: block; margin: 8px; width: 200px; height: 40px}</style>
<button id="first" onclick="show('first', 'New mail', {body: 'From Ada', tag: 'inbox'})">first</button>
<button id="second" onclick="show('second', '2 new messages', {body: 'From Ada and Bob', tag: 'inbox'})">second</button>
<button id="other" onclick="show('other', 'Reminder', {body: 'Meeting at 10'})">other</button>
<button id="close" onclick="shown.other.close()">close</button>
<iframe src="/en/settings-frame" style="width: 300px; height: 60px"></iframe>
<iframe src="https://other.test/en/settings-frame" style="width: 300px; height: 60px"></iframe>
<script>
var shown = {};
function show(name, title, options) {
  var n = new Notification(title, options);
  shown[name] = n;
  n.onclick = function () { bedReport({kind: "clicked", name: name}); };
  n.onclose = function () { bedReport({kind: "closed", name: name}); };
}
Notification.requestPermission().then(function (answer) {
  navigator.geolocation.getCurrentPosition(function () { bedReport({kind: "located"}); }, function (error) {
    bedReport({kind: "permission", frame: "top", answer: answer, state: Notification.permission,
               geolocation: error.code, ask: String(Notification.requestPermission).slice(0, 80)});
  });
});
</script>"""

SETTINGS_FRAME = """<!doctype html><script src="/static/app.js"></script><p>Settings</p><script>
Notification.requestPermission().then(function (answer) {
  bedReport({kind: "permission", frame: location.host, answer: answer, state: Notification.permission});
});
</script>"""


def notified(summary):
    return lambda r: r["event"] == "notify" and r["summary"] == summary


class WebNotifications(BedTestCase):
    def test_the_service_notifies_as_in_a_browser_and_other_sites_are_refused(self):
        bed = self.start_bed(pages={"en/login": NOTIFYING, "en/settings-frame": SETTINGS_FRAME})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        answers = {frame: bed.reports.wait_for(is_report("permission", frame=frame), 30, f"{frame}'s answer")["data"]
                   for frame in ("top", "velto.test", "other.test")}
        self.assertEqual(("granted", "granted"), (answers["top"]["answer"], answers["top"]["state"]))
        self.assertEqual(1, answers["top"]["geolocation"], "geolocation is denied (PERMISSION_DENIED)")
        self.assertEqual("granted", answers["velto.test"]["answer"], "a frame of the same origin")
        self.assertEqual("denied", answers["other.test"]["answer"], "a frame of another site")
        self.assertEqual(0, bed.reports.count(is_report("located")))

        record = bed.record("notifications")
        bed.driver.click_element("first", start)
        first = record.wait_for(notified("New mail"), 20, "the first notification")
        self.assertEqual(("Velto Desktop", "From Ada", "com.velto.desktop", "com.velto.desktop"),
                         (first["app_name"], first["body"], first["app_icon"], first["hints"].get("desktop-entry")))
        bed.driver.click_element("second", start)
        second = record.wait_for(notified("2 new messages"), 20, "the notification with the same tag")
        self.assertEqual(first["id"], second["replaces_id"], "the same tag replaces the first")

        bed.driver.minimize()
        bed.driver.wait_window(lambda w: w.iconified, "the window to be minimised")
        bed.driver.notification_click(second["id"])
        bed.reports.wait_for(is_report("clicked", name="second"), 20, "the page's click event")
        bed.driver.wait_window(lambda w: w.mapped and not w.iconified and w.active, "the window to come forward")
        self.assertEqual(["second"], [r["data"]["name"] for r in bed.reports.all(is_report("clicked"))])

        bed.driver.click_element("other", start)
        other = record.wait_for(notified("Reminder"), 20, "a notification without a tag")
        self.assertEqual(0, other["replaces_id"])
        bed.driver.click_element("close", start)
        record.wait_for(lambda r: r["event"] == "close" and r["id"] == other["id"], 20, "the page's close()")
        self.assertEqual(3, record.count(lambda r: r["event"] == "notify"))


# -- the web mail's own windows -----------------------------------------------------------------

OPENER = """<!doctype html><script src="/static/app.js"></script>
<style>button, iframe {display: block; margin: 8px; width: 300px; height: 50px}</style>
<p>Message from Ada</p>
<button id="print" onclick="report('print', window.open('/en/account/print-view', 'print', 'width=700,height=500'))">Print</button>
<button id="viewer" onclick="viewer = window.open('/en/account/viewer', '', 'width=420,height=300'); report('viewer', viewer)">Show picture</button>
<button id="close-viewer" onclick="viewer.close()">Close picture</button>
<button id="outside" onclick="report('outside', window.open('https://other.test/en/shared'))">Shared link</button>
<iframe id="frame" src="https://other.test/en/frame-opener"></iframe>
<script>
var viewer = null;
function report(name, win) { bedReport({kind: "open", name: name, got: win !== null}); }
</script>"""

FRAME_OPENER = """<!doctype html><style>button {position: fixed; inset: 0; width: 100%; height: 100%}</style>
<button onclick="window.open('https://velto.test/en/account/viewer?from=frame', '', 'width=420,height=300')">x</button>"""

PRINT_VIEW = """<!doctype html><title>Print view</title><script src="/static/app.js"></script>
<h1>Lunch on Friday, from Ada Lovelace</h1><p>Shall we meet at noon by the river?</p>
<script>
window.addEventListener("load", function () { window.print(); });
window.addEventListener("afterprint", function () {
  bedReport({kind: "printed", opener: window.opener !== null}).then(function () { window.close(); });
});
</script>"""

VIEWER = """<!doctype html><title>Picture</title><script src="/static/app.js"></script>
<p>picture.png</p><script>
bedReport({kind: "viewer", opener: window.opener !== null, bridge: typeof window.__VELTO_DESKTOP__,
           size: [window.innerWidth, window.innerHeight], search: location.search});
</script>"""


def windows_named(bed, name):
    return bed.run_tool("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).split()


def print_dialog_to_file(bed):
    """Answers the open print dialog with "Print to File"; returns the PDF's text."""
    dialog = wait_until(lambda: windows_named(bed, "Print"), 30, "the print dialog to open")[-1]
    time.sleep(2)  # its list of printers fills itself later
    bed.run_tool("xdotool", "mousemove", "--window", dialog, "100", "87", "click", "1")
    time.sleep(1)
    bed.driver.key("Return")
    pdfs = lambda: glob.glob(os.path.join(bed.env["HOME"], "**", "*.pdf"), recursive=True)  # noqa: E731
    wait_until(lambda: pdfs() and os.path.getsize(pdfs()[0]) > 0, 30, "the PDF to be written")
    wait_until(lambda: subprocess.run(["pdftotext", pdfs()[0], "-"], capture_output=True).returncode == 0, 20,
               "the PDF to be complete")
    return subprocess.run(["pdftotext", pdfs()[0], "-"], capture_output=True, text=True, check=True).stdout


class OwnWindows(BedTestCase):
    def test_print_view_and_picture_viewer_open_as_windows_of_the_shell(self):
        pages = {"en/login": OPENER, "en/frame-opener": FRAME_OPENER, "en/account/print-view": PRINT_VIEW,
                 "en/account/viewer": VIEWER}
        bed = self.start_bed(shell=False, pages=pages)
        os.makedirs(os.path.join(bed.env["HOME"], "Documents"))
        with open(os.path.join(bed.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOCUMENTS_DIR="$HOME/Documents"\n')
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")

        # The print view prints on load (the dialog; a PDF with the message), then closes itself.
        bed.driver.click_element("print", start)
        self.assertTrue(bed.reports.wait_for(is_report("open", name="print"), 20, "window.open's answer")["data"]["got"])
        text = print_dialog_to_file(bed)
        self.assertIn("Lunch on Friday, from Ada Lovelace", text)
        self.assertTrue(bed.reports.wait_for(is_report("printed"), 20, "print() to return")["data"]["opener"])
        wait_until(lambda: not windows_named(bed, "Print view"), 20, "the print view to close itself")

        # The picture viewer: a window of the size asked for; the opener closes it.
        bed.driver.click_element("viewer", start)
        viewer = bed.reports.wait_for(is_report("viewer", search=""), 20, "the picture viewer")["data"]
        self.assertEqual((True, [420, 300]), (viewer["opener"], viewer["size"]))
        wait_until(lambda: windows_named(bed, "Picture"), 20, "the picture viewer's window")
        bed.driver.activate()
        bed.driver.click_element("close-viewer", start)
        wait_until(lambda: not windows_named(bed, "Picture"), 20, "the viewer to close")

        # Hostile rows: another site's URL goes outside as before; a frame of another site gets
        # no window of the shell, even for a service URL.
        opened = bed.record("opened")
        bed.driver.click_element("outside", start)
        self.assertFalse(bed.reports.wait_for(is_report("open", name="outside"), 20, "the answer")["data"]["got"])
        opened.wait_for(lambda r: r["url"] == "https://other.test/en/shared", 20, "the other site outside")
        bed.driver.click_element("frame", start)
        opened.wait_for(lambda r: r["url"].endswith("/en/account/viewer?from=frame"), 20, "the frame's request outside")
        self.assertEqual(0, bed.reports.count(is_report("viewer", search="?from=frame")))
        self.assertEqual([], windows_named(bed, "Picture"))
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))


# -- links the page handles itself ---------------------------------------------------------------

PLACEHOLDERS = """<!doctype html><script src="/static/app.js"></script>
<style>a {display: block; margin: 12px; width: 300px; height: 30px}</style>
<a id="handled" href="#" target="_blank">Open attachment</a>
<a id="fragment" href="#details" target="_blank">Details</a>
<a id="outside" href="https://other.test/en/doc" target="_blank">A document elsewhere</a>
<script>
document.getElementById("handled").addEventListener("click", function (event) {
  event.preventDefault();
  bedReport({kind: "handled", url: location.href});
});
</script>"""


class PageHandledLinks(BedTestCase):
    def test_the_pages_own_click_handlers_come_first(self):
        bed = self.start_bed(pages={"en/login": PLACEHOLDERS})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        opened = bed.record("opened")
        bed.driver.click_element("handled", start)
        bed.reports.wait_for(is_report("handled"), 20, "the page's own handler")
        bed.driver.click_element("fragment", start)
        bed.driver.click_element("outside", start)
        opened.wait_for(lambda r: r["url"] == "https://other.test/en/doc", 20, "the other site's link outside")
        time.sleep(1)
        self.assertEqual(["https://other.test/en/doc"], [r["url"] for r in opened.all()])
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))


# -- find in page --------------------------------------------------------------------------------

LONG_PAGE = """<!doctype html><script src="/static/app.js"></script>
<p id="top">The thread, quoted in full. A needle at the top.</p>
<div style="height: 4000px"></div><p>The second needle, far below.</p>
<div style="height: 4000px"></div><p>The third needle, at the end.</p>
<script>
var last = "";
setInterval(function () {
  var now = String(getSelection()) + "@" + Math.round(scrollY);
  if (now === last) return;
  last = now;
  bedReport({kind: "find", selection: String(getSelection()), y: Math.round(scrollY)});
}, 100);
document.addEventListener("keydown", function (event) {
  bedReport({kind: "key", key: event.key, ctrl: event.ctrlKey});
});
</script>"""


def match_at(y):
    """Which of the long page's three matches is in view."""
    return 0 if y < 2000 else 1 if y < 6000 else 2


class FindInPage(BedTestCase):
    def test_ctrl_f_finds_as_you_type_steps_through_matches_and_escape_gives_the_page_back(self):
        bed = self.start_bed(pages={"en/login": LONG_PAGE})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        bed.driver.click_element("top", start)

        def settled(what):
            """The match in view once the page stopped moving."""
            bed.reports.wait_for(is_report("find", selection="needle"), 20, what)
            time.sleep(1.5)
            return match_at(bed.reports.all(is_report("find"))[-1]["data"]["y"])

        bed.driver.key("ctrl+f")
        bed.driver.type_text("needle")
        found = settled("a match as typed")
        for keys, step in ((("Return",), 1), (("F3",), 1), (("shift+Return",), -1), (("shift+F3",), -1)):
            bed.driver.key(*keys)
            moved = settled(f"{keys} to move")
            self.assertEqual((found + step) % 3, moved, keys)
            found = moved
        bed.driver.key("ctrl+f")  # while the bar is open: the bar's, never the page's
        time.sleep(0.5)
        typed = [r["data"]["key"] for r in bed.reports.all(is_report("key")) if r["data"]["key"] != "Control"]
        self.assertEqual([], typed, "no key of the bar reached the page")
        bed.driver.key("Escape")
        time.sleep(0.5)
        bed.driver.key("x")
        key = bed.reports.wait_for(lambda r: is_report("key")(r) and r["data"]["key"] != "Control", 20,
                                   "a key after Escape to reach the page")
        self.assertEqual(("x", False), (key["data"]["key"], key["data"]["ctrl"]))


if __name__ == "__main__":
    testcase.main()
