"""The stand-in services' main loop: says "ready" (their names are owned by then) and runs
until SIGTERM."""

import signal

from gi.repository import GLib


def run_until_terminated():
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    print("ready", flush=True)
    loop.run()
