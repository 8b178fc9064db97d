#!/usr/bin/python3
"""The bed itself: names, trust and the stand-in service as a client sees them, and a stop
that leaves no process behind."""
import json
import os
import ssl
import urllib.error
import urllib.request

from bed import testcase, wait_until
from bed.testcase import BedTestCase

AGENT = "bed-test/1.0"


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def fetch(url, data=None, headers=None):
    """(status, headers, body) of one request, verified against the system's trust store."""
    request = urllib.request.Request(url, data=data, headers={"User-Agent": AGENT, **(headers or {})})
    opener = urllib.request.build_opener(NoRedirect, urllib.request.HTTPSHandler(
        context=ssl.create_default_context()))
    try:
        with opener.open(request, timeout=10) as response:
            return response.status, response.headers, response.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read().decode()


class StandInService(BedTestCase):
    def test_serves_every_origin_and_records_what_it_saw(self):
        bed = self.start_bed(shell=False, pages={"en/account/extra/page.html": "<p id=extra>extra</p>"})
        origins = ("https://velto.test", "https://mail.velto.test", "http://velto.test",
                   "https://velto.test:444", "http://localhost:3000", "http://127.0.0.1:3000",
                   "http://[::1]:3000")
        for origin in origins:
            with self.subTest(origin):
                status, _, body = fetch(origin + "/en/login")
                self.assertEqual(200, status)
                self.assertIn("<html", body)

        self.assertIn("id=extra", fetch("https://velto.test/en/account/extra/page.html")[2])
        self.assertIn("Thread t-7", fetch("https://velto.test/en/account/thread/t-7")[2])
        self.assertEqual(404, fetch("https://velto.test/en/account/extra/missing.html")[0])

        status, headers, _ = fetch("https://velto.test/api/auth/desktop/complete?code=a%2Bb+c&code=x")
        self.assertEqual((302, "/en/account/"), (status, headers["Location"]))
        self.assertEqual("a+b c", bed.record("auth").all()[0]["code"])

        fetch("https://velto.test/__report", data=json.dumps({"kind": "probe", "n": 1}).encode(),
              headers={"Content-Type": "application/json", "Referer": "https://velto.test/en/login"})
        report = bed.reports.all()[-1]
        self.assertEqual(({"kind": "probe", "n": 1}, "https://velto.test/en/login"),
                         (report["data"], report["page"]))

        first = bed.requests.all()[0]
        self.assertEqual({"method": "GET", "scheme": "https", "port": 443, "host": "velto.test",
                          "path": "/en/login", "user_agent": AGENT, "origin": None, "referer": None,
                          "cookie": None},
                         {k: first[k] for k in first if k != "time"})


class DesktopServices(BedTestCase):
    def test_notifications_are_recorded_with_their_hints(self):
        import dbus
        bed = self.start_bed(shell=False)
        server = bed.driver.bus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
        notify = server.get_dbus_method("Notify", "org.freedesktop.Notifications")
        pixels = dbus.Struct((2, 1, 8, True, 8, 4, dbus.ByteArray(b"\xff" * 8)), signature="iiibiiay")
        first = notify("Velto Desktop", dbus.UInt32(0), "", "New mail", "From Ada",
                       dbus.Array([], signature="s"),
                       dbus.Dictionary({"urgency": dbus.Byte(1), "image-data": pixels}, signature="sv"),
                       dbus.Int32(-1))
        second = notify("Velto Desktop", first, "", "Replaced", "", dbus.Array([], signature="s"),
                        dbus.Dictionary({}, signature="sv"), dbus.Int32(5000))
        self.assertEqual(first, second)
        server.CloseNotification(first, dbus_interface="org.freedesktop.Notifications")
        bed.driver.notification_click(second)

        shown, replaced, closed, clicked = bed.record("notifications").all()
        self.assertEqual(("notify", "Velto Desktop", "New mail", "From Ada"),
                         (shown["event"], shown["app_name"], shown["summary"], shown["body"]))
        self.assertEqual({"urgency": 1, "image-data": {"width": 2, "height": 1, "rowstride": 8, "has_alpha": True,
                                                       "bits_per_sample": 8, "channels": 4, "data": {"bytes": 8}}},
                         shown["hints"])
        self.assertEqual((first, "Replaced", 5000), (replaced["replaces_id"], replaced["summary"],
                                                      replaced["expire_timeout"]))
        self.assertEqual({"event": "close", "id": first}, {k: closed[k] for k in ("event", "id")})
        self.assertEqual({"event": "clicked", "id": first, "action": "default"},
                         {k: clicked[k] for k in ("event", "id", "action")})


class Teardown(BedTestCase):
    def test_stop_ends_every_process_the_bed_started(self):
        bed = self.start_bed(shell=False)
        # A "shell" that leaves a grandchild in a session of its own, out of its process group.
        bed.start_shell("/bin/sh", ["-c", "setsid sleep 600 & exec sleep 600"])
        wait_until(lambda: commands().count("sleep") == 2, 10, "the shell and its grandchild")
        bed.stop()
        self.assertEqual([], commands())


def others():
    return [p for p in os.listdir("/proc") if p.isdigit() and int(p) != os.getpid()]


def commands():
    names = []
    for pid in others():
        try:
            with open(f"/proc/{pid}/comm") as f:
                names.append(f.read().strip())
        except FileNotFoundError:
            pass
    return names


if __name__ == "__main__":
    testcase.main()
