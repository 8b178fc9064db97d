#!/usr/bin/python3
"""Peak resident memory of the shell's UI process and the engine's network process while the
main window downloads a large streamed body (1 GiB by default) from the bed's stand-in service.

    /usr/bin/python3 bench/downloads/memory.py --shell build/src/velto-desktop [--size BYTES]

Runs on the e2e bed (root). Prints the resident memory before the download, the peak during it
and the growth, per process, from /proc/PID/status (VmRSS, sampled every 100 ms)."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from bed import testcase  # noqa: E402
from bed.testcase import START_PATH, BedTestCase, is_load  # noqa: E402

SIZE = int(os.environ.get("VELTO_BENCH_DOWNLOAD_SIZE", str(1 << 30)))
PAGE = f"""<!doctype html><script src="/static/app.js"></script>
<a id="big" href="/__download/stream?size={SIZE}&name=big.bin">big</a>"""


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def processes(shell_pid):
    """The shell and the engine's processes (its descendants), by name."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        except (OSError, ValueError):
            continue
        found[int(entry)] = (name, ppid)
    picked = {shell_pid: "ui (" + found.get(shell_pid, ("?",))[0] + ")"}
    for pid, (name, ppid) in found.items():
        if ppid == shell_pid and "Network" in name:
            picked[pid] = "network (" + name + ")"
    return picked


class DownloadMemory(BedTestCase):
    def test_peak_memory_of_a_large_download(self):
        bed = self.start_bed(pages={"en/login": PAGE})
        start = bed.reports.wait_for(is_load(START_PATH), what="the page to load")
        shell = bed.shells[0].pid
        time.sleep(2)
        watched = processes(shell)
        before = {pid: rss_kib(pid) for pid in watched}
        peak = dict(before)
        began = time.monotonic()
        bed.driver.click_element("big", start)
        target = os.path.join(bed.env["HOME"], "Downloads", "big.bin")
        while not os.path.exists(target) and time.monotonic() - began < 1800:
            for pid in list(watched):
                now = rss_kib(pid)
                if now is not None:
                    peak[pid] = max(peak[pid] or 0, now)
            time.sleep(0.1)
        took = time.monotonic() - began
        print(f"\n{SIZE} bytes in {took:.1f} s; saved: {os.path.exists(target)} "
              f"({os.path.getsize(target) if os.path.exists(target) else 0} bytes)")
        for pid, name in watched.items():
            print(f"{name:32} before {before[pid] / 1024:7.1f} MiB  peak {peak[pid] / 1024:7.1f} MiB  "
                  f"growth {(peak[pid] - before[pid]) / 1024:6.1f} MiB")


if __name__ == "__main__":
    testcase.main()
