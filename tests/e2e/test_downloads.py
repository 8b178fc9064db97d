#!/usr/bin/python3
"""Downloads: what service pages save lands in the Downloads folder, under a safe name that is
never taken twice, complete or not at all; frames and other sites save nothing; the user hears
of each download and its progress."""
import hashlib
import os
import urllib.parse

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

APP_URI = "application://com.velto.desktop.desktop"
BLOB_TEXT = "a note the page made\n"
DATA_TEXT = "a note in a data URL\n"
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
<button id="data" onclick="save('data:text/plain;base64,' + btoa(%(data)s), 'data note.txt')">data</button>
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


class Downloads(BedTestCase):
    def downloads(self, bed):
        return os.path.join(bed.env["HOME"], "Downloads")

    def saved(self, bed, name, timeout=30):
        """Waits for the "Downloaded" notice of `name`; returns the file's bytes."""
        bed.record("notifications").wait_for(notified("Downloaded " + name), timeout, f"{name} to be downloaded")
        with open(os.path.join(self.downloads(bed), name), "rb") as f:
            return f.read()

    def test_service_pages_save_each_kind_of_download_safely(self):
        page = PAGE % {"hostile": urllib.parse.quote(HOSTILE), "blob": repr(BLOB_TEXT), "data": repr(DATA_TEXT)}
        bed = self.start_bed(pages={"en/login": page})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        self.assertFalse(os.path.exists(self.downloads(bed)), "the folder is made when needed")

        cases = (("link", "note.txt", body(1500)), ("attachment", "report.pdf", body(5000)),
                 ("attachment-again", "report (1).pdf", body(5000)), ("unshowable", "unshowable", body(3000)),
                 ("blob", "blob note.txt", BLOB_TEXT.encode()), ("data", "data note.txt", DATA_TEXT.encode()),
                 ("hostile", "hidden_name.txt", body(10)))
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


if __name__ == "__main__":
    testcase.main()
