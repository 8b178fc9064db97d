#!/usr/bin/python3
"""Another program the user types into, as a terminal or a password prompt is: a small window,
titled "Typing window", with one text entry that has the focus.

Usage: typing_window.py RECORD   prints "ready" once the window is on screen; appends the entry's
text to RECORD (JSON lines, {"text": ...}) after each change."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

import record  # noqa: E402

TITLE = "Typing window"


def main(argv):
    log = argv[1]
    window = Gtk.Window(title=TITLE)
    window.set_default_size(320, 80)
    window.move(40, 40)
    entry = Gtk.Entry()
    entry.set_visibility(False)  # a password field
    entry.connect("changed", lambda e: record.append(log, {"text": e.get_text()}))
    window.add(entry)
    window.connect("destroy", Gtk.main_quit)

    def shown(*_):
        print("ready", flush=True)
        return False
    window.connect("map-event", shown)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
