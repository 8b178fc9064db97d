#!/usr/bin/python3
"""A file on the desktop that a person can drag, as a file manager shows one: a small window,
titled "Drag source", whose whole area starts a drag offering the file as text/uri-list.

Usage: drag_source.py RECORD FILE   prints "ready" once the window is on screen; appends each
drag's steps to RECORD (JSON lines): "begin", "data" (what the drop target asked for), and
"end" with the outcome ("dropped", or why it failed, as the toolkit names it)."""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

import record  # noqa: E402

TITLE = "Drag source"
URI_LIST = "text/uri-list"


def main(argv):
    log, path = argv[1], os.path.abspath(argv[2])
    uri = GLib.filename_to_uri(path, None)
    window = Gtk.Window(title=TITLE)
    window.set_default_size(200, 120)
    window.move(0, 0)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label=os.path.basename(path)))
    window.add(area)
    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new(URI_LIST, 0, 0)],
                         Gdk.DragAction.COPY)
    outcome = {}

    def data_get(_widget, _context, selection, _info, _time):
        record.append(log, {"event": "data", "target": selection.get_target().name(), "uri": uri})
        selection.set_uris([uri])

    def failed(_widget, _context, result):
        outcome["failure"] = result.value_nick
        return False

    def begin(*_):
        outcome.clear()
        record.append(log, {"event": "begin", "uri": uri})

    area.connect("drag-begin", begin)
    area.connect("drag-data-get", data_get)
    area.connect("drag-failed", failed)  # comes before drag-end
    area.connect("drag-end", lambda *_: record.append(log, {"event": "end",
                                                            "outcome": outcome.get("failure", "dropped")}))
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
