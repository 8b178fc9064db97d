#!/usr/bin/python3
"""Offline drafts from real pages: overlapping saves, restarts and crashes keep every answered draft."""

import json
import os
import random
import signal
import time

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_report
from bed.waits import wait_until

CRASH_KILLS = int(os.environ.get("VELTO_E2E_DRAFT_KILLS", "200"))
QUIT_RACES = int(os.environ.get("VELTO_E2E_QUIT_RACES", "20"))
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")

# Waits for the page bridge, then runs `body` with it as `d`.
PAGE = """<!doctype html><script src="/static/app.js"></script><script>
(function () {
  function ready(run) {
    if (window.__VELTO_DESKTOP__) return run(window.__VELTO_DESKTOP__);
    setTimeout(function () { ready(run); }, 20);
  }
  ready(async function (d) {
%s
  });
})();
</script><p>drafts</p>"""

OVERLAPPING = PAGE % """
    var saves = [], answered = 0;
    for (var i = 0; i < 200; i++) {
      saves.push(d.saveOfflineDraft({from: "me@velto.test", to: ["you@velto.test"], subject: "draft " + i,
                                     text_body: "x".repeat(1000)}).finally(function () {
        if (++answered % 50 === 0) bedReport({kind: "progress", answered: answered});
      }));
    }
    var ids = (await Promise.allSettled(saves)).map(function (r) {
      return r.status === "fulfilled" ? r.value : "failed: " + r.reason;
    });
    var listed = await d.listOfflineDrafts();
    // Reports travel with keepalive, which caps a body at 64 KiB: no bodies.
    bedReport({kind: "overlapping", ids: ids, listed: listed.map(function (p) { return p.id; }),
               keys: Object.keys(listed[0] || {}), saved_at: (listed[0] || {}).saved_at});
"""

# The first start saves three drafts; every later start lists what it finds.
RESTART = PAGE % """
    var listed = await d.listOfflineDrafts();
    if (listed.length === 0) {
      await d.saveOfflineDraft({from: "me@velto.test", to: [], subject: "plain"});
      await d.saveOfflineDraft({id: "chosen", from: "me@velto.test", to: ["a@velto.test"], cc: [],
                                subject: "with id", html_body: "<p>hi</p>", thread_id: "t1"});
      var third = await d.saveOfflineDraft({from: "me@velto.test", to: [], subject: "to delete"});
      await d.deleteOfflineDraft(third);
      bedReport({kind: "drafts", start: "first", listed: await d.listOfflineDrafts()});
    } else {
      bedReport({kind: "drafts", start: "later", listed: listed});
    }
"""

# Four streams of saves, each reporting every answered id at once, until the shell dies.
STREAM = PAGE % """
    var run = Date.now().toString(36) + Math.random().toString(36).slice(2, 6);
    var count = 0;
    function stream(lane) {
      var id = run + "-" + lane + "-" + (count++);
      d.saveOfflineDraft({id: id, from: "me@velto.test", to: [], subject: id, text_body: "y".repeat(300)})
        .then(function (answered) {
          bedReport({kind: "answered", id: answered});
          stream(lane);
        }, function (error) {
          bedReport({kind: "failed", error: String(error)});
        });
    }
    for (var lane = 0; lane < 4; lane++) stream(lane);
"""


kind = is_report


class Drafts(BedTestCase):
    def drafts_file(self, bed):
        return os.path.join(bed.env["XDG_DATA_HOME"], "com.velto.desktop", "offline-drafts.json")

    def stored_ids(self, bed):
        with open(self.drafts_file(bed), encoding="utf-8") as f:
            store = json.load(f)
        return [record["id"] for record in store["drafts"]]

    def test_overlapping_saves_from_a_page_are_all_listed(self):
        bed = self.start_bed(pages={START_PATH: OVERLAPPING})
        report = bed.reports.wait_for(kind("overlapping"), timeout=300, what="the page's 200 saves")["data"]
        ids = report["ids"]
        self.assertEqual([], [i for i in ids if i.startswith("failed")])
        self.assertEqual(200, len(set(ids)))
        self.assertEqual(sorted(ids), sorted(report["listed"]))
        self.assertEqual(sorted(ids), sorted(self.stored_ids(bed)))
        self.assertEqual({"id", "from", "to", "cc", "bcc", "subject", "html_body", "text_body", "thread_id",
                          "in_reply_to_email_id", "saved_at"}, set(report["keys"]))
        self.assertTrue(report["saved_at"].endswith("+00:00"), report["saved_at"])

    def quit_and_start_again(self, quit):
        bed = self.start_bed(pages={START_PATH: RESTART})
        first = bed.reports.wait_for(kind("drafts", start="first"), timeout=30, what="the first start's drafts")
        listed = first["data"]["listed"]
        self.assertEqual(["plain", "with id"], [p["subject"] for p in listed])
        self.assertEqual("chosen", listed[1]["id"])
        self.assertEqual([], listed[1]["cc"])
        self.assertIsNone(listed[0]["cc"])

        quit(bed)
        self.assertEqual(0, bed.shells[0].wait_exit())
        bed.start_shell(testcase.Options.shell)
        later = bed.reports.wait_for(kind("drafts", start="later"), timeout=30, what="the second start's drafts")
        self.assertEqual(listed, later["data"]["listed"])

    def test_drafts_come_back_after_a_quit_from_the_tray(self):
        self.quit_and_start_again(lambda bed: bed.driver.tray_menu_click("Quit"))

    def test_drafts_come_back_after_sigterm(self):
        self.quit_and_start_again(lambda bed: bed.driver.send_signal(signal.SIGTERM))

    def test_a_store_file_nested_a_million_levels_deep_is_set_aside_at_start(self):
        bed = self.start_bed(pages={START_PATH: RESTART}, shell=False)
        path = self.drafts_file(bed)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        deep = '{"drafts": ' + "[" * 1_000_000 + "]" * 1_000_000 + "}"
        with open(path, "w", encoding="utf-8") as f:
            f.write(deep)
        shell = bed.start_shell(testcase.Options.shell)
        first = bed.reports.wait_for(kind("drafts", start="first"), timeout=30, what="drafts after the deep file")
        self.assertEqual(["plain", "with id"], [p["subject"] for p in first["data"]["listed"]])
        self.assertTrue(shell.running())
        self.assertEqual(["chosen"], [i for i in self.stored_ids(bed) if i == "chosen"])
        folder = os.path.dirname(path)
        aside = [n for n in os.listdir(folder) if n.startswith("offline-drafts.json.unreadable-")]
        self.assertEqual(1, len(aside), os.listdir(folder))
        with open(os.path.join(folder, aside[0]), encoding="utf-8") as f:
            self.assertTrue(f.read() == deep, "the deep file is kept as it was")

    def test_every_answered_draft_survives_a_kill_at_a_random_moment(self):
        bed = self.start_bed(pages={START_PATH: STREAM}, shell=False)
        answered = kind("answered")
        kills = 0
        while kills < CRASH_KILLS:
            before = bed.reports.count(answered)
            shell = bed.start_shell(testcase.Options.shell)
            # A start that finds the previous instance's bus name still held hands over and ends.
            started = wait_until(lambda: not shell.running() or bed.reports.count(answered) > before,
                                 30, "the page's first answered save")
            if not shell.running():
                shell.wait_exit()
                continue
            time.sleep(random.uniform(0, 0.25))
            os.kill(shell.pid, signal.SIGKILL)
            self.assertEqual(-signal.SIGKILL, shell.wait_exit())
            kills += 1
            self.assertTrue(started)
            reported = {r["data"]["id"] for r in bed.reports.all(answered)}
            stored = set(self.stored_ids(bed))  # the file parses whole after every kill
            self.assertEqual(set(), reported - stored, f"answered drafts lost at kill {kills}")
        self.assertEqual([], bed.reports.all(kind("failed")))
        print(f"\n{kills} kills; {len(bed.reports.all(answered))} answered saves, "
              f"{len(self.stored_ids(bed))} drafts in the file", flush=True)

    def test_a_quit_while_saves_are_in_flight_ends_cleanly_and_keeps_every_answered_draft(self):
        # Tray Quit and SIGTERM by turns, each while four streams of saves run.
        bed = self.start_bed(pages={START_PATH: STREAM}, shell=False)
        answered = kind("answered")
        tray = bed.record("tray")
        statuses = []
        while len(statuses) < QUIT_RACES:
            before = bed.reports.count(answered)
            registered = tray.count(lambda r: r["event"] == "registered")
            shell = bed.start_shell(testcase.Options.shell)
            # Saves in flight: a few answered already, more on their way.
            wait_until(lambda: not shell.running() or bed.reports.count(answered) >= before + 8,
                       30, "the page's saves to be under way")
            if not shell.running():  # handed over to an instance still ending
                shell.wait_exit()
                continue
            by_tray = len(statuses) % 2 == 0
            if by_tray:
                wait_until(lambda: tray.count(lambda r: r["event"] == "registered") > registered, 20,
                           "this shell's tray item")
                time.sleep(random.uniform(0, 0.1))
                bed.driver.tray_menu_click("Quit")
            else:
                time.sleep(random.uniform(0, 0.1))
                os.kill(shell.pid, signal.SIGTERM)
            status = shell.wait_exit(timeout=60)
            stderr = shell.stderr()
            how = "tray Quit" if by_tray else "SIGTERM"
            self.assertEqual(0, status, f"{how} in round {len(statuses) + 1}: {stderr}")
            self.assertEqual([], [line for line in stderr.splitlines()
                                  if any(report in line for report in SANITIZER_REPORTS)], stderr)
            statuses.append(status)
            reported = {r["data"]["id"] for r in bed.reports.all(answered)}
            self.assertEqual(set(), reported - set(self.stored_ids(bed)),
                             f"answered drafts lost after {how} in round {len(statuses)}")
        refused = [r["data"]["error"] for r in bed.reports.all(kind("failed"))]
        print(f"\n{len(statuses)} quits (statuses {sorted(set(statuses))}); "
              f"{bed.reports.count(answered)} answered saves, {len(self.stored_ids(bed))} drafts in the file, "
              f"{len(refused)} saves refused at the end: {sorted(set(refused))}", flush=True)


if __name__ == "__main__":
    testcase.main()
