#!/usr/bin/python3
"""Sign-in links: velto://auth?code=... given at start or handed to the running shell sends the
main window to the service's completion endpoint and brings it forward; other links change nothing."""

import dbus

from bed import testcase
from bed.testcase import BedTestCase, is_load

COMPLETE = "/api/auth/desktop/complete?code="


def completion_requests(bed):
    return [r["path"] for r in bed.requests.all(lambda r: r.get("path", "").startswith(COMPLETE))]


class DeepLink(BedTestCase):
    def test_a_sign_in_link_at_start_completes_after_the_window_exists_and_focuses_it(self):
        bed = self.start_bed(args=("velto://auth/some/path?state=1&code=a+b%2B%26%C3%A9&code=second",))
        auth = bed.record("auth").wait_for(lambda r: True, what="the completion request")
        self.assertEqual("a b+&é", auth["code"])
        self.assertEqual([COMPLETE + "a%20b%2B%26%C3%A9"], completion_requests(bed))
        bed.reports.wait_for(is_load("/en/account/"), what="the service's page after the sign-in")
        bed.driver.wait_window(lambda w: w.mapped and w.active, "the main window shown and focused")

    def test_a_link_for_the_running_shell_shows_the_hidden_window_and_the_launch_exits_at_once(self):
        bed = self.start_bed()
        bed.reports.wait_for(is_load("/en/login"))
        bed.driver.close_window()
        bed.driver.wait_window(lambda w: not w.mapped, "the window hidden by its close button")

        second = bed.driver.launch_again(bed.shells[0].argv[0], "velto://auth?code=xyz")
        self.assertEqual(0, second.exit_status)
        self.assertEqual("xyz", bed.record("auth").wait_for(lambda r: True)["code"])
        bed.driver.wait_window(lambda w: w.mapped and w.active, "the window shown and focused again")
        bed.driver.assert_shell_alive()

    def test_links_that_are_no_sign_in_links_change_nothing(self):
        bed = self.start_bed()
        bed.reports.wait_for(is_load("/en/login"))
        shell = bed.shells[0].argv[0]
        ignored = ["velto://AUTH?code=upper", "velto://login?code=host", "velto:auth?code=nohost",
                   "velto://auth?state=nocode", "https://velto.test/?code=web", "mailto:x@velto.test"]
        self.assertEqual(0, bed.driver.launch_again(shell, *ignored).exit_status)
        self.assertEqual(0, bed.driver.launch_again(shell, "velto://[", "velto://auth?code=beside-bad").exit_status)
        # A megabyte is more than a command line holds: handed over the bus, as the system would.
        app = bed.driver.bus().get_object("com.velto.desktop", "/com/velto/desktop", introspect=False)
        app.Open(["velto://auth?state=" + "x" * (1 << 20)], dbus.Dictionary({}, signature="sv"),
                 dbus_interface="org.freedesktop.Application", signature="asa{sv}")

        self.assertEqual(0, bed.driver.launch_again(shell, "velto://auth?code=last").exit_status)
        self.assertEqual("last", bed.record("auth").wait_for(lambda r: True)["code"])
        self.assertEqual([COMPLETE + "last"], completion_requests(bed))
        bed.driver.assert_shell_alive()


if __name__ == "__main__":
    testcase.main()
