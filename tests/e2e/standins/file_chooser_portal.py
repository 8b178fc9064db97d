"""Stand-in of the desktop portal's file chooser (org.freedesktop.portal.FileChooser).

Each OpenFile call is recorded (file-chooser.jsonl) and answered at once with the files
listed, one path a line, in the answer file (empty or missing: the user cancels)."""
import os
import urllib.parse

import dbus
import dbus.service

import record
from dbus_json import plain

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"
CANCELLED = 1


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class FileChooser(dbus.service.Object):
    def __init__(self, bus, log, answers):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.answers = answers
        self.requests = []

    @dbus.service.method(INTERFACE, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent_window, title, options, sender=None):
        token = str(options.get("handle_token", "t"))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (
            str(sender).lstrip(":").replace(".", "_"), token)
        record.append(self.log, {"event": "open-file", "title": str(title),
                                 "options": {str(k): plain(v) for k, v in options.items()}})
        request = Request(self.bus, path)
        self.requests.append(request)
        files = []
        if os.path.exists(self.answers):
            with open(self.answers, encoding="utf-8") as f:
                files = [line.strip() for line in f if line.strip()]
        uris = dbus.Array(["file://" + urllib.parse.quote(p) for p in files], signature="s")
        from gi.repository import GLib
        GLib.timeout_add(200, lambda: request.Response(dbus.UInt32(0 if files else CANCELLED),
                                                       {"uris": uris}) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name == "version":
            return dbus.UInt32(3)
        raise dbus.exceptions.DBusException("no property " + name)
