#!/usr/bin/python3
"""The shell's memory with 10,000 stored drafts of about 10 KB, beside none, on the test bed.

    /usr/bin/python3 bench/drafts/shell_memory.py --shell build/rel/src/velto-desktop --out /tmp/drafts-memory

The page lists the drafts once (the first draft command reads the file); then the resident
memory of the shell process and of its web processes is read from /proc."""

import json
import os
import sys
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from bed import testcase  # noqa: E402
from bed.testcase import START_PATH, BedTestCase  # noqa: E402

PAGE = """<!doctype html><script src="/static/app.js"></script><script>
(function ready() {
  var d = window.__VELTO_DESKTOP__;
  if (!d) return setTimeout(ready, 20);
  d.listOfflineDrafts().then(function (list) { bedReport({kind: "listed", count: list.length}); },
                             function (e) { bedReport({kind: "listed", error: String(e)}); });
})();
</script><p>memory</p>"""


def record(number):
    draft_id = str(uuid.uuid4())
    payload = {"id": draft_id, "from": "someone@velto.test", "to": ["first@example.com"], "cc": None,
               "bcc": None, "subject": f"Draft number {number}",
               "html_body": ("<p>Line of a draft that is long enough to matter.</p>\n" * 130)[:7000],
               "text_body": "t" * 3000, "thread_id": None, "in_reply_to_email_id": None,
               "saved_at": "2026-12-15T10:15:00.123+00:00"}
    return {"id": draft_id, "payload": payload, "saved_at": payload["saved_at"]}


def memory_kib(pid):
    """VmRSS and VmHWM of the process."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return found


class ShellMemory(BedTestCase):
    def measure(self, drafts):
        bed = self.start_bed(pages={START_PATH: PAGE}, shell=False)
        folder = os.path.join(bed.env["XDG_DATA_HOME"], "com.velto.desktop")
        os.makedirs(folder, exist_ok=True)
        if drafts:
            with open(os.path.join(folder, "offline-drafts.json"), "w") as f:
                json.dump({"drafts": [record(i) for i in range(drafts)]}, f, indent=2, sort_keys=True)
        shell = bed.start_shell(testcase.Options.shell)
        listed = bed.reports.wait_for(lambda r: r.get("data", {}).get("kind") == "listed", timeout=300)["data"]
        self.assertEqual(drafts, listed.get("count"), listed)
        time.sleep(2)
        own = memory_kib(shell.pid)
        web = [memory_kib(pid) for pid in children(shell.pid)]
        print(f"\n{drafts:6d} drafts: shell RSS {own['VmRSS'] / 1024:7.1f} MiB (peak {own['VmHWM'] / 1024:7.1f}); "
              f"its {len(web)} child processes RSS {sum(w.get('VmRSS', 0) for w in web) / 1024:7.1f} MiB "
              f"(peaks {sum(w.get('VmHWM', 0) for w in web) / 1024:7.1f})", flush=True)

    def test_no_drafts(self):
        self.measure(0)

    def test_ten_thousand_drafts(self):
        self.measure(10000)


if __name__ == "__main__":
    testcase.main()
