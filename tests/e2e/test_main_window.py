#!/usr/bin/python3
"""The main window: title, sizes, and coming back from hidden or minimised without a reload."""
import os
import tempfile

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load

MIN_SIZE = (960, 640)


def visibility(state):
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "visibility" and data.get("state") == state
    return match


class MainWindow(BedTestCase):
    def test_title_and_content_size(self):
        window = self.start_bed().driver.window()
        self.assertEqual("Velto Desktop", window.title)
        self.assertEqual((1280, 800), window.size, window)

    def test_resize_below_the_minimum_is_refused(self):
        driver = self.start_bed().driver
        driver.resize(1000, 700)  # an allowed size first: resize requests do take effect
        driver.wait_window(lambda w: w.size == (1000, 700), "the window to take 1000x700")

        driver.resize(700, 500)
        window = driver.wait_window(lambda w: w.size != (1000, 700), "the window manager to answer")
        self.assertGreaterEqual(window.width, MIN_SIZE[0], window)
        self.assertGreaterEqual(window.height, MIN_SIZE[1], window)

    def test_focus_request_restores_the_window_without_reloading(self):
        """A byte on the probe's FIFO makes it call focus_main_window from another thread."""
        folder = tempfile.TemporaryDirectory(prefix="velto-focus-")
        self.addCleanup(folder.cleanup)
        fifo = os.path.join(folder.name, "focus")
        bed = self.start_bed(shell=self.probe(), args=("--focus-fifo", fifo))
        driver = bed.driver
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        away = (("hidden by a close request", driver.close_window, lambda w: not w.mapped),
                ("minimised", driver.minimize, lambda w: w.iconified))
        for name, leave, left in away:
            with self.subTest(name):
                visible_reports = bed.reports.count(visibility("visible"))
                leave()
                driver.wait_window(left, f"the window to be {name}")
                with open(fifo, "wb") as focus:
                    focus.write(b"f")
                window = driver.wait_window(lambda w: w.mapped and not w.iconified and w.active,
                                            "the window to come back mapped, not minimised and focused")
                self.assertEqual((1280, 800), window.size)
                # The same document sees itself shown again; a reload would report a new load.
                bed.reports.wait_for(visibility("visible"), after=visible_reports,
                                     what="the page to become visible again")
                self.assertEqual(1, bed.requests.count(lambda r: r["path"] == START_PATH),
                                 "the page was not reloaded")
                self.assertEqual(1, bed.reports.count(is_load(START_PATH)))

    def test_a_failing_setup_step_ends_the_process_with_its_message(self):
        bed = self.start_bed(shell=False)
        shell = bed.run_shell(self.probe(), ["--fail-setup"])
        self.assertEqual(1, shell.exit_status)
        self.assertEqual("Failed to setup app: error encountered during setup hook: tray made to fail",
                         shell.stderr().strip())


if __name__ == "__main__":
    testcase.main()
