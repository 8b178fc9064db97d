#!/usr/bin/python3
"""The main window's page script: the bridge object in every top-level document, before the
page's own scripts, never in frames; and its retry when the framework's page API comes late."""
import subprocess

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report

# Reports what the bridge object looks like when the page's first script runs, and that a
# call through it reaches the shell.
PROBE = """<script src="/static/app.js"></script>
<script>
  var where = window === window.top ? "top" : "frame";
  var bridge = window.__VELTO_DESKTOP__;
  var seen = {kind: "bridge", where: where, at_start: typeof bridge,
              version: bridge ? bridge.version : null,
              members: bridge ? Object.keys(bridge).sort() : null};
  if (bridge) {
    bridge.getNetworkStatus().then(function (status) { seen.status = status; bedReport(seen); });
  } else {
    bedReport(seen);
  }
</script>"""

# The framework's page API is taken away before the shell's page script runs a second time in
# this document (served as /late/bridge.js, the script exactly as the shell builds it), and
# given back `delay` ms later; the page reports whether the bridge object then appears.
LATE = """<script src="/static/app.js"></script>
<script>
  var api = window.__CASEMENT__;
  delete window.__CASEMENT__;
  delete window.__VELTO_DESKTOP__;
</script>
<script src="/late/bridge.js"></script>
<script>
  var missing = typeof window.__VELTO_DESKTOP__;
  setTimeout(function () { window.__CASEMENT__ = api; }, %(delay)d);
  var poll = setInterval(function () {
    var bridge = window.__VELTO_DESKTOP__;
    if (!bridge) return;
    clearInterval(poll);
    bridge.getNetworkStatus().then(function (status) {
      bedReport({kind: "late", at_first: missing, status: status});
    });
  }, 50);
  setTimeout(function () {
    bedReport({kind: "late-end", bridge: typeof window.__VELTO_DESKTOP__});
  }, %(delay)d + 1000);
</script>"""

MEMBERS = sorted(["version", "notify", "saveOfflineDraft", "listOfflineDrafts", "deleteOfflineDraft",
                  "getNetworkStatus", "openExternal", "onNavigate"])


def report(kind, where=None):
    return is_report(kind) if where is None else is_report(kind, where=where)


class PageScript(BedTestCase):
    def test_top_document_has_the_bridge_before_its_own_scripts_and_frames_never_do(self):
        bed = self.start_bed(pages={
            "en/login": PROBE + '<iframe src="/frame"></iframe>',
            "frame": PROBE,
        })
        top = bed.reports.wait_for(report("bridge", "top"), what="the top document's report")["data"]
        frame = bed.reports.wait_for(report("bridge", "frame"), what="the frame's report")["data"]

        self.assertEqual("object", top["at_start"])
        self.assertEqual(testcase.VERSION, top["version"])
        self.assertEqual(MEMBERS, top["members"])
        self.assertIs(True, top["status"])
        self.assertEqual("undefined", frame["at_start"], "a frame never gets the bridge object")

    def late_page_bed(self, delay_ms):
        script = subprocess.run([self.probe(), "--print-page-script"], check=True,
                                capture_output=True, text=True).stdout
        bed = self.start_bed(pages={"en/login": LATE % {"delay": delay_ms}, "late/bridge.js": script})
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        return bed

    def test_a_page_api_that_comes_3_s_late_still_gets_the_bridge(self):
        bed = self.late_page_bed(3000)
        late = bed.reports.wait_for(report("late"), timeout=20, what="the bridge object to appear")["data"]
        self.assertEqual({"kind": "late", "at_first": "undefined", "status": True}, late)

    def test_a_page_api_that_comes_after_the_last_attempt_gets_no_bridge(self):
        # 51 attempts end about 5 s after the script starts; the API comes back at 8 s.
        bed = self.late_page_bed(8000)
        end = bed.reports.wait_for(report("late-end"), timeout=30, what="the page's last look")["data"]
        self.assertEqual("undefined", end["bridge"])
        self.assertEqual(0, bed.reports.count(report("late")))


if __name__ == "__main__":
    testcase.main()
