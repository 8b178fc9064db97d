#!/usr/bin/python3
"""The tray icon: its item and menu as a tray host reads them, and what its clicks and entries do."""
import time

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load

MENU = [("Open Velto Desktop", "standard"), ("", "separator"), ("Quit", "standard")]
# Time the shell gets to act on a click that must change nothing, before the window is looked at.
SETTLE_SECONDS = 1.0


def entries(menu):
    return [(e["properties"].get("label", ""), e["properties"].get("type", "standard")) for e in menu]


def shown(window):
    return window.mapped and not window.iconified and window.active


def visibility(state):
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "visibility" and data.get("state") == state
    return match


def own_lines(stderr):
    """The shell's own lines of its standard error: the engine's processes (the sandboxed web
    process, for one, finds no accessibility bus on the bed) warn there about themselves."""
    engine = ("** (WebKitWebProcess:", "** (WebKitNetworkProcess:")
    return [line for line in stderr.splitlines() if line.strip() and not line.startswith(engine)]


class Tray(BedTestCase):
    def test_the_item_registers_with_its_icon_and_three_entries(self):
        bed = self.start_bed()
        tray = bed.record("tray")
        item = tray.wait_for(lambda r: r["event"] == "item", what="the tray watcher to read the item")
        properties = item["properties"]
        self.assertEqual("main-tray", properties["Id"])
        self.assertEqual("Active", properties["Status"])
        self.assertEqual([{"width": 512, "height": 512, "data": {"bytes": 512 * 512 * 4}}], properties["IconPixmap"])
        self.assertTrue(properties["ItemIsMenu"], "a left click also opens the menu")

        menu = tray.wait_for(lambda r: r["event"] == "menu", what="the watcher to read the menu")
        self.assertEqual(MENU, entries(menu["layout"]["children"]))
        self.assertTrue(all(e["properties"].get("enabled", True) for e in menu["layout"]["children"]))

        # The icon in its own colours, as ARGB: the pale bar across the middle, the dark
        # square near the edge and the transparent rounded corner.
        width, height, argb = bed.driver.tray_properties()["IconPixmap"][0]
        def pixel(x, y):
            offset = (y * int(width) + x) * 4
            return tuple(int(b) for b in argb[offset:offset + 4])
        self.assertEqual((0xFF, 0xCF, 0xE7, 0xE4), pixel(256, 256))
        self.assertEqual((0xFF, 0x14, 0x20, 0x1C), pixel(30, 256))
        self.assertEqual(0, pixel(0, 0)[0])

    def test_open_and_a_left_click_bring_the_window_back_as_it_was(self):
        bed = self.start_bed()
        driver = bed.driver
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        ways_back = (("Open, from hidden", driver.close_window, lambda w: not w.mapped,
                      lambda: driver.tray_menu_click("Open Velto Desktop")),
                     ("Open, from minimised", driver.minimize, lambda w: w.iconified,
                      lambda: driver.tray_menu_click("Open Velto Desktop")),
                     ("left click, from hidden", driver.close_window, lambda w: not w.mapped,
                      driver.tray_left_click))
        for name, leave, left, come_back in ways_back:
            with self.subTest(name):
                visible_reports = bed.reports.count(visibility("visible"))
                leave()
                driver.wait_window(left, "the window to go away")
                come_back()
                driver.wait_window(shown, "the window to come back mapped, not minimised and focused")
                bed.reports.wait_for(visibility("visible"), after=visible_reports,
                                     what="the same document to become visible again")
                self.assertEqual(1, bed.reports.count(is_load(START_PATH)), "the page was not reloaded")
                self.assertEqual(1, bed.requests.count(lambda r: r["path"] == START_PATH))

    def test_middle_and_right_clicks_leave_the_hidden_window_hidden(self):
        bed = self.start_bed()
        driver = bed.driver
        driver.close_window()
        driver.wait_window(lambda w: not w.mapped, "the window to hide")
        driver.tray_middle_click()
        driver.tray_right_click()
        driver.tray_properties()  # a round trip behind the two clicks
        time.sleep(SETTLE_SECONDS)
        self.assertFalse(driver.window().mapped)
        driver.tray_left_click()  # the clicks were heard: a left click does bring it back
        driver.wait_window(shown, "the window to come back after a left click")

    def quit_from_the_menu(self, hidden):
        bed = self.start_bed()
        if hidden:
            bed.driver.close_window()
            bed.driver.wait_window(lambda w: not w.mapped, "the window to hide")
        # The menu call is answered before the shell goes: a host would see NoReply otherwise.
        bed.driver.tray_menu_click("Quit")
        status = bed.shells[0].wait_exit()
        self.assertEqual(0, status, bed.shells[0].stderr())

    def test_quit_exits_with_status_zero_with_the_window_shown(self):
        self.quit_from_the_menu(hidden=False)

    def test_quit_exits_with_status_zero_with_the_window_hidden(self):
        self.quit_from_the_menu(hidden=True)

    def test_a_tray_host_that_starts_later_gets_the_item(self):
        bed = self.start_bed(services=["--services", "notifications"])
        bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        self.assertEqual([], bed.record("tray").all())
        self.assertEqual([], own_lines(bed.shells[0].stderr()), "without a tray host the shell says nothing")
        bed.start_desktop_services(["--services", "tray"], name="tray-host")
        menu = bed.record("tray").wait_for(lambda r: r["event"] == "menu", what="the late tray host to read the menu")
        self.assertEqual(MENU, entries(menu["layout"]["children"]))
        bed.driver.close_window()
        bed.driver.wait_window(lambda w: not w.mapped, "the window to hide")
        bed.driver.tray_left_click()
        bed.driver.wait_window(shown, "the window to come back through the late host's item")


if __name__ == "__main__":
    testcase.main()
