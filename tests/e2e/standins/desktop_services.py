#!/usr/bin/python3
"""Runs the bed's stand-in desktop services on the private session bus.

org.freedesktop.Notifications -> notifications.jsonl, org.kde.StatusNotifierWatcher -> tray.jsonl,
and, when asked for ("portal"), the desktop portal's settings (color-scheme).
Prints "ready" once the names are owned. --services picks some of them (a test can start
the others later, as a second process); --hang-notifications makes a server that never answers."""
import argparse
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

import launcher_watcher
import notifications
import settings_portal
import serve
import tray_watcher


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--services", default="notifications,tray,launcher",
                        help="which to run: notifications, tray, launcher (a dock that records launcher "
                             "progress), portal (the settings portal); comma-separated; empty for none")
    parser.add_argument("--color-scheme", type=int, default=0, help="the portal's color-scheme at start")
    parser.add_argument("--hang-notifications", action="store_true",
                        help="the notification server takes Notify calls and never answers them")
    args = parser.parse_args()
    services = {s for s in args.services.split(",") if s}

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    objects, names = [], []
    if "notifications" in services:
        objects.append(notifications.Notifications(bus, os.path.join(args.out, "notifications.jsonl"),
                                                   hang=args.hang_notifications))
        names.append(dbus.service.BusName(notifications.NAME, bus, do_not_queue=True))
    if "tray" in services:
        objects.append(tray_watcher.Watcher(bus, os.path.join(args.out, "tray.jsonl")))
        names.append(dbus.service.BusName(tray_watcher.NAME, bus, do_not_queue=True))
    if "portal" in services:
        objects.append(settings_portal.SettingsPortal(bus, args.color_scheme))
        names.append(dbus.service.BusName(settings_portal.NAME, bus, do_not_queue=True))
    if "launcher" in services:
        launcher_watcher.watch(bus, os.path.join(args.out, "launcher.jsonl"))
    serve.run_until_terminated()
    del objects, names
    return 0


if __name__ == "__main__":
    sys.exit(main())
