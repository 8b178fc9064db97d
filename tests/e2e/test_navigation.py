#!/usr/bin/python3
"""The main window's navigations: service application pages stay, other service pages go to the
sign-in page, everything else is handed to the system and never requested from inside the window."""

import time

from bed import testcase
from bed.testcase import BedTestCase, is_load

APP = '<script src="/static/app.js"></script>'


def after_load(script):
    """A page that runs `script` a moment after it has reported its load."""
    return APP + "<script>addEventListener('load', function () { setTimeout(function () {" + \
        script + "}, 300); });</script>"


def to_host(host):
    return lambda r: (r.get("host") or "").split(":")[0] == host


def opened(url):
    return lambda r: r.get("url") == url


class Navigation(BedTestCase):
    def assert_stays_on(self, bed, path, what):
        """The window still shows `path` (its page answers) after `what`."""
        bed.reports.wait_for_new(lambda r: isinstance(r.get("data"), dict) and
                                 r["data"].get("kind") == "here" and r["data"].get("path") == path,
                                 what=f"the page {path} still in the window after {what}")

    def test_script_navigations_off_the_service_are_opened_outside_and_never_requested(self):
        targets = ["https://other.test/x?y=1#z", "mailto:someone@other.test", "tel:+4912345"]
        steps = "".join(f"setTimeout(function () {{ location.href = {t!r}; }}, {400 * i});"
                        for i, t in enumerate(targets))
        bed = self.start_bed(pages={"en/login": after_load(steps)})
        for target in targets:
            bed.record("opened").wait_for(opened(target), what=f"{target} opened outside")
        bed.driver.assert_shell_alive()
        self.assertEqual(0, bed.requests.count(to_host("other.test")))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")), "the page was never replaced")


if __name__ == "__main__":
    testcase.main()
