#!/usr/bin/python3
"""Downloads: what service pages save lands in the Downloads folder, under a safe name that is
never taken twice, complete or not at all; frames and other sites save nothing, however they try;
the user hears of each download and its progress and can cancel a long one; what a shell that died
mid-download left is gone at the next start."""
import hashlib
import os
import re
import signal
import urllib.parse

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

APP_URI = "application://com.velto.desktop.desktop"
BLOB_TEXT = "a note the page made\n"
# A name with a path, a leading dot and a control character, as a hostile server sends it.
HOSTILE = "attachment; filename*=UTF-8''..%2F..%2F.hidden%01name.txt"

# The start page: each element starts one download when clicked.
PAGE = """<!doctype html><script src="/static/app.js"></script>
<style>a, button {display: block; margin: 4px; padding: 6px; width: 300px}</style>
<a id="link" download="note.txt" href="/__download/plain?size=1500">a link with download</a>
<a id="attachment" href="/__download/attachment?size=5000&name=report.pdf">an attachment</a>
<a id="attachment-again" href="/__download/attachment?size=5000&name=report.pdf">the same attachment</a>
<a id="unshowable" href="/__download/unshowable?size=3000">a type the view cannot show</a>
<a id="hostile" href="/__download/attachment?size=10&disposition=%(hostile)s">a hostile name</a>
<a id="broken" href="/__download/broken?size=400000&name=broken.bin">a body that breaks off</a>
<a id="slow" href="/__download/stream?size=600000&rate=150000&name=slow.bin">a slow download</a>
<button id="blob" onclick="save(window.URL.createObjectURL(new Blob([%(blob)s])), 'blob note.txt')">blob</button>
<script>
function save(href, name) {  // as web mail saves an attachment: a detached link, clicked
  var a = document.createElement("a"); a.href = href; a.download = name; a.click();
}
</script>"""

# A page of another site inside the service page: it tries each way of saving a file.
FRAMED = """<!doctype html><script src="/static/app.js"></script>
<style>body {margin: 0} a, button {display: block; height: 60px; width: 380px; margin: 0}</style>
<a id="f-attachment" href="/__download/attachment?size=700&name=framed.bin"
   onclick="bedReport({kind: 'clicked', what: 'attachment'})">attachment</a>
<a id="f-data" download="framed-data.txt" href="data:text/plain,framed"
   onclick="bedReport({kind: 'clicked', what: 'data'})">data</a>
<button id="f-blob" onclick="bedReport({kind: 'clicked', what: 'blob'}); var a = document.createElement('a');
  a.href = window.URL.createObjectURL(new Blob(['framed'])); a.download = 'framed-blob.txt'; a.click();">blob</button>"""

FRAMING = """<!doctype html><script src="/static/app.js"></script>
<style>body {margin: 0} iframe {position: absolute; left: 0; top: 0; width: 400px; height: 200px; border: 0}
#control {position: absolute; left: 0; top: 300px}</style>
<iframe src="https://other.test/framed"></iframe>
<a id="control" href="/__download/attachment?size=100&name=control.bin">control</a>"""


def body(size):
    """The stand-in service's download body of `size` bytes."""
    block = b"".join(hashlib.sha256(str(i).encode()).digest() for i in range(2048))
    return (block * (size // len(block) + 1))[:size]


def notified(summary):
    return lambda r: r["event"] == "notify" and r["summary"] == summary


class DownloadsBed(BedTestCase):
    def downloads(self, bed):
        return os.path.join(bed.env["HOME"], "Downloads")

    def saved(self, bed, name, timeout=30):
        """Waits for the "Downloaded" notice of `name`; returns the file's bytes."""
        bed.record("notifications").wait_for(notified("Downloaded " + name), timeout, f"{name} to be downloaded")
        with open(os.path.join(self.downloads(bed), name), "rb") as f:
            return f.read()


class Downloads(DownloadsBed):
    def test_service_pages_save_each_kind_of_download_safely(self):
        page = PAGE % {"hostile": urllib.parse.quote(HOSTILE), "blob": repr(BLOB_TEXT)}
        bed = self.start_bed(pages={"en/login": page})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        self.assertFalse(os.path.exists(self.downloads(bed)), "the folder is made when needed")

        cases = (("link", "note.txt", body(1500)), ("attachment", "report.pdf", body(5000)),
                 ("attachment-again", "report (1).pdf", body(5000)), ("unshowable", "unshowable", body(3000)),
                 ("blob", "blob note.txt", BLOB_TEXT.encode()), ("hostile", "hidden_name.txt", body(10)))
        for element, name, expected in cases:
            with self.subTest(element):
                bed.driver.click_element(element, start)
                self.assertEqual(expected, self.saved(bed, name))
        with self.subTest("the first of two with one name is untouched"):
            with open(os.path.join(self.downloads(bed), "report.pdf"), "rb") as f:
                self.assertEqual(body(5000), f.read())

        bed.driver.click_element("broken", start)
        failure = bed.record("notifications").wait_for(notified("Could not download broken.bin"), 30,
                                                       "the broken-off download to fail")
        self.assertTrue(failure["body"], "the failure gives its reason")
        self.assertEqual(sorted(name for _, name, _ in cases), sorted(os.listdir(self.downloads(bed))),
                         "nothing is left of the broken-off download, nor any temporary file")
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)), "the page stays: no new load")

        done = bed.record("notifications").wait_for(notified("Downloaded report.pdf"))
        self.assertEqual(["open-file", "Open", "show-in-folder", "Show in Folder"], done["actions"])
        self.assertEqual("Velto Desktop", done["app_name"])
        bed.driver.notification_click(done["id"], "show-in-folder")
        opened = bed.record("opened").wait_for(lambda r: True, 20, "the folder to be handed to the system")
        # The handler gets a local path for a file: URI.
        folder = urllib.parse.unquote(opened["url"].removeprefix("file://")).rstrip("/")
        self.assertEqual(self.downloads(bed), folder)

        # About four seconds of transfer: its progress shows on the launcher and in the tray.
        bed.driver.click_element("slow", start)
        launcher = bed.record("launcher")
        shown = launcher.wait_for(lambda r: r["properties"].get("progress-visible") is True, 30,
                                  "the launcher to show progress")
        self.assertEqual((APP_URI, "/"), (shown["app_uri"], shown["path"]))
        tooltip = bed.driver.tray_properties()["ToolTip"]
        self.assertIn("Downloading 1 download", str(tooltip))
        self.assertEqual(body(600000), self.saved(bed, "slow.bin"))
        launcher.wait_for(lambda r: r["properties"].get("progress-visible") is False, 20, "the progress to go")
        progress = [r["properties"]["progress"] for r in launcher.all(lambda r: r["properties"]["progress-visible"])]
        self.assertTrue(all(0 <= p <= 1 for p in progress) and progress == sorted(progress), progress)
        self.assertLess(progress[0], 1.0, "progress shows while the download runs")

    def test_a_frame_of_another_site_saves_nothing(self):
        bed = self.start_bed(pages={"en/login": FRAMING, "framed": FRAMED})
        framed = bed.reports.wait_for(is_load("/framed"), what="the frame to load")
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        for element, what in (("f-attachment", "attachment"), ("f-data", "data"), ("f-blob", "blob")):
            bed.driver.click_element(element, framed)
            bed.reports.wait_for(is_report("clicked", what=what), what=f"the frame's {what} click")
        bed.requests.wait_for(lambda r: r["path"].startswith("/__download/attachment?size=700"),
                              what="the frame's attachment to be requested")
        # A download of the page itself, after the frame's: once it is saved, the frame's would be too.
        bed.driver.click_element("control", start)
        self.assertEqual(body(100), self.saved(bed, "control.bin"))
        self.assertEqual(["control.bin"], os.listdir(self.downloads(bed)))
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))


# A frame of another site that saves a data: URL it made, by itself and on the user's clicks.
FRAME_SAVES = """<!doctype html><script src="/static/app.js"></script>
<style>body {margin: 0} button {display: block; height: 60px; width: 380px; margin: 0}</style>
<button id="f-click" onclick="save('clicked')">save</button>
<button id="f-focus" onclick="top.focus(); save('focused')">focus the top, then save</button>
<script>
var n = 0;
function save(why) {
  var a = document.createElement("a");
  a.href = "data:text/plain," + why; a.download = "frame-" + why + ".txt";
  document.body.appendChild(a); a.click(); a.remove();
  bedReport({kind: "frame-saved", why: why, n: n++});
}
setTimeout(function () { save("alone"); }, 300);
// The moment the user clicks in the top page (which tells the frame, as a page's own scripts may),
// or the top page has just announced a data: download of its own.
window.addEventListener("message", function (event) {
  save(event.data === "after-intent" ? "after-intent" : "top-click");
});
</script>"""

FRAME_SAVES_HOST = """<!doctype html><script src="/static/app.js"></script>
<style>body {margin: 0} iframe {position: absolute; left: 0; top: 0; width: 400px; height: 130px; border: 0}
button, a {position: absolute; left: 0; width: 300px; height: 40px; display: block}</style>
<iframe src="https://other.test/frame-saves"></iframe>
<button id="top-button" style="top: 200px" onclick="frames[0].postMessage('clicked', '*'); bedReport({kind: 'top-clicked'})">the top page's button</button>
<a id="own-link" style="top: 260px" download="own link.txt" href="data:text/plain,own%20link">the page's own data: link</a>
<button id="own-script" style="top: 300px" onclick="saveInPage('data:text/plain,own%20script', 'own script.txt')">a script's data: link</button>
<button id="own-detached" style="top: 340px" onclick="save('data:text/plain,detached', 'detached.txt')">a detached data: link</button>
<button id="own-blob" style="top: 380px" onclick="save(window.URL.createObjectURL(new Blob(['own'])), 'own blob.txt')">blob</button>
<a id="own-cancelled" style="top: 420px" download="cancelled.txt" href="data:text/plain,cancelled"
   onclick="event.preventDefault(); frames[0].postMessage('after-intent', '*')">a data: link that tells the frame</a>
<script>
function save(href, name) { var a = document.createElement("a"); a.href = href; a.download = name; a.click(); }
function saveInPage(href, name) {
  var a = document.createElement("a"); a.href = href; a.download = name;
  document.body.appendChild(a); a.click(); a.remove();
}
</script>"""

# Links and a script that leave the service, and the links' targets.
LEAVING = """<!doctype html><script src="/static/app.js"></script>
<style>a {display: block; margin: 4px; padding: 6px; width: 300px}</style>
<a id="other" href="https://other.test/away">another site</a>
<a id="plain" href="http://other.test/plain">plain http</a>
<button id="scripted" onclick="location.href = 'https://other.test/scripted'">a script's navigation</button>
<a id="inside" href="/en/account/inbox">a page of the service</a>"""

# The start page for the downloads' own hostile rows.
EDGES = """<!doctype html><script src="/static/app.js"></script>
<style>a, button {display: block; margin: 4px; padding: 6px; width: 300px}</style>
<a id="ampersand" href="/__download/attachment?size=300&name=Tom%20%26%20Jerry.pdf">a name with &amp;</a>
<a id="redirected" href="/__redirect?to=%2F__download%2Fattachment%3Fsize%3D800%26name%3Dredirected.bin">through a redirect</a>
<a id="redirected-link" download="redirected-link.bin"
   href="/__redirect?to=%2F__download%2Fplain%3Fsize%3D900">a download link through a redirect</a>
<a id="slow" href="/__download/stream?size=3000000&rate=100000&name=slow.bin">slow</a>
<a id="control" href="/__download/attachment?size=100&name=control.bin">control</a>
<button id="many" onclick="many(%(many)d)">many at once</button>
<script>
// A page gone bad: one long download after another, from the service's hosts and ports (the engine
// keeps at most six connections to each), a third of a second apart.
var origins = ["https://velto.test", "https://mail.velto.test", "https://velto.test:444",
               "https://mail.velto.test:444"];
function many(count) {
  for (var i = 1; i <= count; i++) {
    setTimeout(function (i) {
      location.href = origins[i % 4] + "/__download/stream?size=3000000&rate=100000&name=many-" + i + ".bin";
    }, i * 300, i);
  }
}
</script>"""
MANY = 30
MOST_RUNNING = 20


def webkit_pids():
    pids = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().startswith("WebKit"):
                    pids.append(int(pid))
        except (FileNotFoundError, ProcessLookupError, NotADirectoryError, ValueError):
            continue
    return pids


def partials(folder):
    """The partial files the shell names (and the engine's beside them) in `folder`."""
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if re.fullmatch(r"\.download-[A-Za-z0-9]{6}(\.wkdownload)?", n))


class HostileDownloads(DownloadsBed):
    def test_a_frame_of_another_site_saves_no_data_url_whatever_it_does_with_focus(self):
        bed = self.start_bed(pages={"en/login": FRAME_SAVES_HOST, "frame-saves": FRAME_SAVES})
        framed = bed.reports.wait_for(is_load("/frame-saves"), what="the frame to load")
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        ways = (("nobody clicked", None, "alone"),
                ("the user clicked in the top page", ("top-button", start), "top-click"),
                ("the user clicked in the frame", ("f-click", framed), "clicked"),
                ("the frame focused the top first", ("f-focus", framed), "focused"))
        for way, click, why in ways:
            with self.subTest(way):
                seen = bed.reports.count(is_report("frame-saved", why=why))
                if click:
                    bed.driver.click_element(*click)
                bed.reports.wait_for(lambda r, seen=seen: bed.reports.count(is_report("frame-saved", why=why)) > seen,
                                     what=f"the frame to save ({way})")
        refusal = "download refused: a data: URL that the page did not start from its own link"
        stderr = bed.shells[0].stderr
        self.assertEqual(len(ways), stderr().count(refusal), "each of the frame's tries was refused, and said so")
        # The top page's own data: link, whose click it cancels to have its frame save another data:
        # URL at once: the page's announcement does not let the frame's download through.
        bed.driver.click_element("own-cancelled", start)
        bed.reports.wait_for(is_report("frame-saved", why="after-intent"), what="the frame to save after the page")
        wait_until(lambda: stderr().count(refusal) > len(ways), 20, "the frame's download to be refused")
        # The service page's own downloads after the frame's: its data: links clicked by the user or
        # by its script, and a blob of its own, are saved (once they are, the frame's would have been).
        rows = (("own-link", "own link.txt", b"own link"), ("own-script", "own script.txt", b"own script"),
                ("own-blob", "own blob.txt", b"own"))
        for element, name, data in rows:
            with self.subTest(element):
                bed.driver.click_element(element, start)
                self.assertEqual(data, self.saved(bed, name))
        # A script's click on a link it never put in the document reaches no listener of the
        # document, so the page announced nothing: refused like a frame's.
        said = stderr().count(refusal)
        bed.driver.click_element("own-detached", start)
        wait_until(lambda: stderr().count(refusal) > said, 20, "the detached link's download to be refused")
        self.assertEqual(sorted(name for _, name, _ in rows), sorted(os.listdir(self.downloads(bed))),
                         "nothing of the frame's, no data: file but the page's own")
        self.assertEqual([], bed.record("notifications").all(lambda r: r["event"] == "notify" and
                                                                  "frame-" in r["summary"] + r["body"]))

    def check_filter_holds(self, bed, filter_compiled):
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        opened = bed.record("opened")
        # The user's clicks on links off the service go to the navigation hook, which opens them
        # outside; a script's navigation does too while there is a filter, and is only refused
        # without one (the engine's action does not tell the top frame's from a frame's there).
        rows = (("other", "https://other.test/away"), ("plain", "http://other.test/plain"),
                ("scripted", "https://other.test/scripted" if filter_compiled else None))
        for element, url in rows:
            with self.subTest(element):
                before = opened.count()
                bed.driver.click_element(element, start)
                if url:
                    self.assertEqual(url, opened.wait_for(lambda r: True, after=before,
                                                          what=f"{url} to be opened outside")["url"])
        # A load of the service after them: when it has loaded, their requests would have been seen.
        bed.driver.click_element("inside", start)
        bed.reports.wait_for(is_load("/en/account/inbox"), what="the service's own page to load")
        left = [r for r in bed.requests.all() if r["host"] == "other.test" or r["scheme"] == "http"]
        self.assertEqual([], left, "no request left for another site or over plain http")
        self.assertEqual(["https://other.test/away", "http://other.test/plain"] +
                         (["https://other.test/scripted"] if filter_compiled else []),
                         [r["url"] for r in opened.all()])
        said = bed.shells[0].stderr().count("navigation filter unavailable")
        self.assertEqual(0 if filter_compiled else 1, said, bed.shells[0].stderr())

    def start_with_blocked_folders(self, tmp_blocked):
        bed = self.start_bed(shell=False, pages={"en/login": LEAVING})
        cache = os.path.join(bed.env["XDG_CACHE_HOME"], "com.velto.desktop")
        os.makedirs(cache, exist_ok=True)
        with open(os.path.join(cache, "navigation-filter"), "w") as f:
            f.write("a file where the filter's folder goes\n")
        env = {}
        if tmp_blocked:
            blocked = os.path.join(bed.out, "tmp-is-a-file")
            with open(blocked, "w") as f:
                f.write("x")
            env["TMPDIR"] = blocked
        bed.start_shell(testcase.Options.shell, env=env)
        bed.driver.wait_for_window()
        return bed

    def test_the_filter_holds_with_its_cache_folder_blocked(self):
        bed = self.start_with_blocked_folders(tmp_blocked=False)
        self.check_filter_holds(bed, filter_compiled=True)
        tmp = bed.env["TMPDIR"]
        self.assertEqual([], [n for n in os.listdir(tmp) if "navigation-filter" in n], "the private folder went")

    def test_without_any_filter_the_shell_refuses_before_the_request(self):
        bed = self.start_with_blocked_folders(tmp_blocked=True)
        self.check_filter_holds(bed, filter_compiled=False)

    def test_partial_files_of_a_shell_killed_mid_download_go_at_the_next_start(self):
        bed = self.start_bed(pages={"en/login": EDGES.replace("%(many)d", str(MANY))})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        folder = self.downloads(bed)
        os.makedirs(folder, exist_ok=True)
        users = {"download-Ab12Cd": b"the user's", ".download-notes.txt": b"the user's too"}
        for name, content in users.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        bed.driver.click_element("slow", start)
        left = wait_until(lambda: partials(folder) if any(n.endswith(".wkdownload") for n in partials(folder))
                          else None, 30, "the download to be under way (the engine's partial file)")
        # The session ends at once: the shell and the engine's processes together.
        os.kill(bed.shells[0].pid, signal.SIGKILL)
        for pid in webkit_pids():
            os.kill(pid, signal.SIGKILL)
        bed.shells[0].wait_exit()
        self.assertEqual(left, partials(folder), "killed, the shell leaves them")
        again = bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window(shell=again)
        wait_until(lambda: partials(folder) == [], 30, "the left partial files to go")
        self.assertEqual(sorted(users), sorted(os.listdir(folder)), "the user's own files stay")

    def test_names_redirects_cancel_and_the_limit(self):
        bed = self.start_bed(pages={"en/login": EDGES.replace("%(many)d", str(MANY))})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        notices = bed.record("notifications")

        with self.subTest("a name with &"):
            bed.driver.click_element("ampersand", start)
            self.assertEqual(body(300), self.saved(bed, "Tom & Jerry.pdf"))
            done = notices.wait_for(notified("Downloaded Tom & Jerry.pdf"))
            self.assertEqual(os.path.join(self.downloads(bed), "Tom &amp; Jerry.pdf"), done["body"],
                             "the body is markup: the name's & as an entity")

        for element, name, expected in (("redirected", "redirected.bin", body(800)),
                                        ("redirected-link", "redirected-link.bin", body(900))):
            with self.subTest(f"{element}: saved, and nothing said of the redirect's first leg"):
                bed.driver.click_element(element, start)
                self.assertEqual(expected, self.saved(bed, name))
                self.assertEqual([], notices.all(lambda r: r["event"] == "notify" and
                                                 r["summary"].startswith("Could not download")))

        with self.subTest("Cancel in the progress notice"):
            bed.driver.click_element("slow", start)
            progress = notices.wait_for(notified("Downloading slow.bin"), 30, "the progress notice")
            self.assertEqual(["cancel", "Cancel"], progress["actions"])
            bed.driver.notification_click(progress["id"], "cancel")
            wait_until(lambda: partials(self.downloads(bed)) == [], 30, "the cancelled download's files to go")
            bed.driver.click_element("control", start)
            self.saved(bed, "control.bin")
            self.assertFalse(os.path.exists(os.path.join(self.downloads(bed), "slow.bin")))
            self.assertEqual([], notices.all(lambda r: r["event"] == "notify" and
                                             r["summary"].startswith("Could not download")),
                             "a cancelled download is no failure")

        with self.subTest(f"{MANY} downloads at once: at most {MOST_RUNNING} run"):
            bed.driver.click_element("many", start)
            names = [f"many-{i}.bin" for i in range(1, MANY + 1)]

            def ended():
                told = [r for r in notices.all(lambda r: r["event"] == "notify")
                        if r["summary"] in ["Downloaded " + n for n in names] +
                        ["Could not download " + n for n in names]]
                return told if len(told) == MANY else None
            told = wait_until(ended, 120, "every download to be saved or refused")
            refused = [r for r in told if r["summary"].startswith("Could not download")]
            self.assertEqual(MANY - MOST_RUNNING, len(refused), "those beyond the limit were refused")
            for r in refused:
                self.assertEqual(f"too many downloads at once: at most {MOST_RUNNING} run together", r["body"])
            saved = [n for n in os.listdir(self.downloads(bed)) if n.startswith("many-")]
            self.assertEqual(MANY - len(refused), len(saved))
            self.assertGreaterEqual(len(saved), MOST_RUNNING, "the limit, not less, is what refused them")
            self.assertEqual([], partials(self.downloads(bed)))


if __name__ == "__main__":
    testcase.main()
