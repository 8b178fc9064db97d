#!/usr/bin/python3
"""Runs the bed's stand-in desktop services on the private session bus.

org.freedesktop.Notifications -> notifications.jsonl, org.kde.StatusNotifierWatcher -> tray.jsonl.
Prints "ready" once both names are owned."""
import argparse
import os
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

import notifications
import tray_watcher


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    objects = [notifications.Notifications(bus, os.path.join(args.out, "notifications.jsonl")),
               tray_watcher.Watcher(bus, os.path.join(args.out, "tray.jsonl"))]
    names = [dbus.service.BusName(n, bus, do_not_queue=True)
             for n in (notifications.NAME, tray_watcher.NAME)]
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    print("ready", flush=True)
    loop.run()
    del objects, names
    return 0


if __name__ == "__main__":
    sys.exit(main())
