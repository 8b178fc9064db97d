#!/usr/bin/python3
"""Stand-in of the XDG desktop portal's file chooser: org.freedesktop.portal.FileChooser
(version 3, readable through org.freedesktop.DBus.Properties) on org.freedesktop.portal.Desktop.

OpenFile records the call (caller, parent window, title, options, the Request's path) and makes
the Request object at the path that the caller's handle_token names, as a portal does; the dialog
then stays open until the bed answers it, as a person would, through
org.velto.Bed.FileChooser.Answer(response, uris): the Request sends its Response (0 with the
URIs, 1 cancelled, 2 ended otherwise). RefuseNext() makes the next OpenFile fail with an error.
AnswerNextEarly(response, uris, second_uris) makes the next OpenFile send its Response twice (the
URIs, then the second URIs) before it returns, as a misbehaving portal could.

Usage: file_chooser_portal.py RECORD   prints "ready" once it owns the portal's name."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

import record
import serve
from dbus_json import plain

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
FILE_CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "org.velto.Bed.FileChooser"
VERSION = 3


class Refused(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.portal.Error.Failed"


class Request(dbus.service.Object):
    def __init__(self, bus, path, on_close):
        super().__init__(bus, path)
        self.on_close = on_close

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass

    @dbus.service.method(REQUEST)
    def Close(self):
        self.on_close(self)


class FileChooserPortal(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.open = []  # Requests not answered yet, oldest first
        self.refuse_next = False
        self.early = None  # (response, uris, second uris) for the next OpenFile

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == FILE_CHOOSER and name == "version":
            return dbus.UInt32(VERSION)
        raise dbus.DBusException(f"no property {interface}.{name}",
                                 name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"version": dbus.UInt32(VERSION)} if interface == FILE_CHOOSER else {}

    @dbus.service.method(FILE_CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent_window, title, options, sender=None):
        token = str(options.get("handle_token", f"bed{len(self.open)}"))
        path = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        refused, self.refuse_next = self.refuse_next, False
        record.append(self.log, {"event": "open-file", "sender": str(sender), "parent_window": str(parent_window),
                                 "title": str(title), "options": plain(options), "handle": path,
                                 "refused": refused})
        if refused:
            raise Refused("the stand-in refuses this dialog")
        request = Request(self.bus, path, self._closed)
        early, self.early = self.early, None
        if early:
            # Both signals leave before the method's reply does.
            response, *answers = early
            for uris in answers:
                self._respond(request, response, uris)
            request.remove_from_connection()
            return dbus.ObjectPath(path)
        self.open.append(request)
        return dbus.ObjectPath(path)

    def _respond(self, request, response, uris):
        results = {"uris": dbus.Array(uris, signature="s")} if uris else {}
        record.append(self.log, {"event": "answer", "handle": request.__dbus_object_path__,
                                 "response": int(response), "uris": [str(u) for u in uris]})
        request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="uasas")
    def AnswerNextEarly(self, response, uris, second_uris):
        self.early = (response, list(uris), list(second_uris))

    def _closed(self, request):
        record.append(self.log, {"event": "closed", "handle": request.__dbus_object_path__})
        self.open.remove(request)
        request.remove_from_connection()

    @dbus.service.method(CONTROL)
    def RefuseNext(self):
        self.refuse_next = True

    @dbus.service.method(CONTROL, in_signature="uas")
    def Answer(self, response, uris):
        """The person is done with the oldest open dialog."""
        if not self.open:
            raise dbus.DBusException("no file chooser is open")
        request = self.open.pop(0)
        self._respond(request, response, uris)
        request.remove_from_connection()


def main(argv):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = FileChooserPortal(bus, argv[1])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    serve.run_until_terminated()
    del portal, name
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
