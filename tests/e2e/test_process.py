#!/usr/bin/python3
"""The process plug-in from a page: exit with a status, and restart as a new run of the program."""
from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load

# Buttons that ask for an exit with status 7 and for a restart.
PAGE = """<!doctype html><script src="/static/app.js"></script>
<p><button id="exit" style="width:200px;height:60px">exit 7</button></p>
<p><button id="restart" style="width:200px;height:60px">restart</button></p>
<script>
function invoke(command, args) { return window.__CASEMENT__.core.invoke(command, args); }
document.getElementById("exit").onclick = function () { invoke("plugin:process|exit", {code: 7}); };
document.getElementById("restart").onclick = function () { invoke("plugin:process|restart"); };
</script>"""


class Process(BedTestCase):
    def test_exit_ends_the_shell_with_the_pages_status(self):
        bed = self.start_bed(pages={"en/login": PAGE})
        page = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        bed.driver.click_element("exit", page)
        self.assertEqual(7, bed.shells[0].wait_exit())

    def test_restart_runs_the_program_again(self):
        bed = self.start_bed(pages={"en/login": PAGE})
        page = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        reports_of_the_first_run = bed.reports.count()
        bed.driver.click_element("restart", page)
        # The same process, a new run: its window, and the start page loaded again (the X
        # server may hand the new window the old one's id, so ids tell nothing here).
        bed.requests.wait_for(lambda r: r["path"] == START_PATH, after=1, timeout=60,
                              what="the new run to load the start page")
        bed.driver.wait_for_window(timeout=60)
        self.assertTrue(bed.shells[0].running())
        page = bed.reports.wait_for(is_load(START_PATH), after=reports_of_the_first_run, timeout=60,
                                    what="the start page to load in the new run")
        self.assertEqual(1, page["data"]["count"], "a new run's first load, not a reload in the old one")
        bed.driver.click_element("exit", page)
        self.assertEqual(7, bed.shells[0].wait_exit())

    def test_a_restart_does_not_hand_the_start_up_sign_in_link_over_again(self):
        bed = self.start_bed(args=("velto://auth?code=once",),
                             pages={"en/login": PAGE, "en/account/index.html": PAGE})
        page = bed.reports.wait_for(is_load("/en/account/"), what="the service's page after the sign-in")
        reports_of_the_first_run = bed.reports.count()
        bed.driver.click_element("restart", page)
        page = bed.reports.wait_for(is_load(START_PATH), after=reports_of_the_first_run, timeout=60,
                                    what="the new run to open on the start page")
        bed.driver.wait_for_window(timeout=60)  # the new run's window, not the old one's
        bed.driver.click_element("exit", page)
        self.assertEqual(7, bed.shells[0].wait_exit())
        # The new run was started, showed its page and took a click: a link it had been given
        # would have sent the window to the completion endpoint by then.
        completions = bed.requests.all(lambda r: r.get("path", "").startswith("/api/auth/desktop/complete"))
        self.assertEqual(["/api/auth/desktop/complete?code=once"], [r["path"] for r in completions])


if __name__ == "__main__":
    testcase.main()
