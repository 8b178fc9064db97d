"""Stand-in tray host: org.kde.StatusNotifierWatcher, recording each item and its menu.

After a registration it reads the item's properties and its com.canonical.dbusmenu layout
(asynchronously: the registering program may still be waiting for our answer) and writes
them to the log; a later LayoutUpdated is recorded the same way."""
import dbus
import dbus.service
from gi.repository import GLib

import record
from dbus_json import image_summary, menu_layout, plain

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"
MENU_TRIES = 10
MENU_RETRY_MS = 200


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log = log
        self.items = []  # "bus-name/object/path"
        self.watches = {}

    # -- org.kde.StatusNotifierWatcher ------------------------------------------
    @dbus.service.method(NAME, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        service = str(service)
        if service.startswith("/"):
            bus_name, path = str(sender), service
        else:
            bus_name, path = service, DEFAULT_ITEM_PATH
        key = bus_name + path
        if key not in self.items:
            self.items.append(key)
        record.append(self.log, {"event": "registered", "service": service, "sender": str(sender),
                                 "bus_name": bus_name, "object_path": path})
        self.StatusNotifierItemRegistered(key)
        if bus_name not in self.watches:
            self.watches[bus_name] = self.bus.watch_name_owner(
                bus_name, lambda owner, name=bus_name: self._owner_changed(name, owner))
        GLib.idle_add(self._describe, bus_name, path, MENU_TRIES)

    @dbus.service.method(NAME, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(NAME)
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(NAME)
    def StatusNotifierHostUnregistered(self):
        pass

    # -- org.freedesktop.DBus.Properties ----------------------------------------
    def _properties(self):
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        props = self._properties()
        if interface != NAME or name not in props:
            raise dbus.exceptions.DBusException(f"no property {interface}.{name}",
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return props[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties() if interface == NAME else {}

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, interface, name, value):
        raise dbus.exceptions.DBusException("read-only", name="org.freedesktop.DBus.Error.PropertyReadOnly")

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    # -- reading the item ----------------------------------------------------------
    def _owner_changed(self, bus_name, owner):
        if owner:
            return
        for key in [k for k in self.items if k.startswith(bus_name + "/")]:
            self.items.remove(key)
            record.append(self.log, {"event": "unregistered", "bus_name": bus_name, "item": key})
            self.StatusNotifierItemUnregistered(key)

    def _describe(self, bus_name, path, tries):
        item = self.bus.get_object(bus_name, path, introspect=False)
        item.GetAll(ITEM, dbus_interface=PROPS, timeout=5, byte_arrays=True,
                    reply_handler=lambda props: self._got_item(bus_name, path, props, tries),
                    error_handler=lambda e: record.append(self.log, {
                        "event": "item-error", "bus_name": bus_name, "object_path": path, "error": str(e)}))
        return False

    def _got_item(self, bus_name, path, props, tries):
        summary = {k: plain(v) for k, v in props.items() if k != "IconPixmap"}
        if "IconPixmap" in props:
            summary["IconPixmap"] = [image_summary(p) for p in props["IconPixmap"]]
        record.append(self.log, {"event": "item", "bus_name": bus_name, "object_path": path,
                                 "properties": summary})
        menu_path = summary.get("Menu")
        if menu_path:
            self.bus.add_signal_receiver(
                lambda *args: self._read_menu(bus_name, menu_path, 1, "menu-updated"),
                signal_name="LayoutUpdated", dbus_interface=MENU, bus_name=bus_name, path=menu_path)
            self._read_menu(bus_name, menu_path, tries, "menu")

    def _read_menu(self, bus_name, menu_path, tries, event):
        def failed(error):
            if tries > 1:
                GLib.timeout_add(MENU_RETRY_MS, lambda: self._read_menu(bus_name, menu_path, tries - 1, event))
            else:
                record.append(self.log, {"event": "menu-error", "bus_name": bus_name,
                                         "menu_path": menu_path, "error": str(error)})
        menu = self.bus.get_object(bus_name, menu_path, introspect=False)
        menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU, timeout=5,
                       reply_handler=lambda revision, layout: record.append(self.log, {
                           "event": event, "bus_name": bus_name, "menu_path": menu_path,
                           "revision": int(revision), "layout": menu_layout(layout)}),
                       error_handler=failed)
        return False
