#!/usr/bin/python3
"""The main window's page script: run at the start of every top-level document, never in frames."""

from bed import testcase
from bed.testcase import BedTestCase

# Gives the page a stand-in for the framework's page API a moment after load
# (the script waits for it), then reports what the bridge object looks like.
PROBE = """<script src="/static/app.js"></script>
<script>
  var where = window === window.top ? "top" : "frame";
  var atStart = typeof window.__VELTO_DESKTOP__;
  setTimeout(function () {
    window.__CASEMENT__ = {core: {invoke: function () {}}, event: {listen: function () {}}};
  }, 300);
  setTimeout(function () {
    var bridge = window.__VELTO_DESKTOP__;
    bedReport({kind: "bridge", where: where, at_start: atStart,
               version: bridge ? bridge.version : null,
               members: bridge ? Object.keys(bridge).sort() : null});
  }, 1500);
</script>"""

MEMBERS = sorted(["version", "notify", "saveOfflineDraft", "listOfflineDrafts", "deleteOfflineDraft",
                  "getNetworkStatus", "openExternal", "onNavigate"])


def bridge_report(where):
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "bridge" and data.get("where") == where
    return match


class PageScript(BedTestCase):
    def test_top_document_gets_the_bridge_once_the_page_api_appears_and_frames_never_do(self):
        bed = self.start_bed(pages={
            "en/login": PROBE + '<iframe src="/frame"></iframe>',
            "frame": PROBE,
        })
        top = bed.reports.wait_for(bridge_report("top"), what="the top document's report")["data"]
        frame = bed.reports.wait_for(bridge_report("frame"), what="the frame's report")["data"]

        self.assertEqual("undefined", top["at_start"], "no page API yet, so no bridge at first")
        self.assertEqual("1.0.7", top["version"])
        self.assertEqual(MEMBERS, top["members"])
        self.assertIsNone(frame["members"], "a frame never gets the bridge object")


if __name__ == "__main__":
    testcase.main()
