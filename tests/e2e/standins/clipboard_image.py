#!/usr/bin/python3
"""Puts an image on the display's clipboard, as an image viewer's "Copy" would, and keeps it there.

Usage: clipboard_image.py WIDTH HEIGHT   (a red picture of that size); prints "ready" once it owns
the clipboard."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Gdk, GdkPixbuf, Gtk  # noqa: E402


def main(argv):
    width, height = int(argv[1]), int(argv[2])
    picture = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, True, 8, width, height)
    picture.fill(0xFF0000FF)
    Gtk.Clipboard.get_default(Gdk.Display.get_default()).set_image(picture)
    print("ready", flush=True)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
