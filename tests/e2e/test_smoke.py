#!/usr/bin/python3
"""Smoke: the shell starts on the service's sign-in page in a real window, and a close hides it."""

from bed import testcase
from bed.testcase import START_PATH, USER_AGENT, BedTestCase, is_load


class Smoke(BedTestCase):
    def test_starts_on_the_sign_in_page_and_hides_on_close(self):
        bed = self.start_bed()
        driver = bed.driver

        # The first page comes over TLS that the system trusts (the bed's CA, nothing relaxed):
        # an unverified certificate would stop the load before the page could report it.
        first = bed.requests.wait_for(lambda r: r["path"] == START_PATH, what=f"a request for {START_PATH}")
        self.assertEqual(("https", "velto.test", "GET"), (first["scheme"], first["host"], first["method"]))
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load in the window")
        driver.wait_for_content("sign-in-page")

        agents = {r["user_agent"] for r in bed.requests.all()}
        self.assertEqual({USER_AGENT}, agents, "every request carries the shell's user agent")

        driver.close_window()
        driver.wait_window(lambda w: not w.mapped, "the window to hide after a close request")
        self.assertTrue(bed.shells[0].running(), "the shell keeps running with its window hidden")
        # The tray icon is there, and stays: it is the way back to the hidden window.
        item = bed.record("tray").wait_for(lambda r: r["event"] == "item", what="the tray icon to register")
        self.assertEqual("main-tray", item["properties"]["Id"])
        self.assertEqual([], bed.record("tray").all(lambda r: r["event"] == "unregistered"))


if __name__ == "__main__":
    testcase.main()
