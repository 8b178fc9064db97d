"""Stand-in of the XDG desktop portal's settings: org.freedesktop.portal.Settings on
org.freedesktop.portal.Desktop, holding org.freedesktop.appearance color-scheme.

Read and ReadOne answer it; the bed changes it through org.velto.Bed.Portal.SetColorScheme,
which sends SettingChanged as a portal does when the desktop's preference changes."""
import dbus
import dbus.service

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
CONTROL = "org.velto.Bed.Portal"
APPEARANCE = "org.freedesktop.appearance"
NOT_FOUND = "org.freedesktop.portal.Error.NotFound"


class NotFound(dbus.DBusException):
    _dbus_error_name = NOT_FOUND


class SettingsPortal(dbus.service.Object):
    def __init__(self, bus, color_scheme=0):
        super().__init__(bus, PATH)
        self.color_scheme = color_scheme

    def _value(self, namespace, key):
        if namespace == APPEARANCE and key == "color-scheme":
            return dbus.UInt32(self.color_scheme)
        raise NotFound(f"{namespace} {key} is not a setting")

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return self._value(str(namespace), str(key))

    # The older method wraps the value in one more variant.
    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        return dbus.UInt32(self._value(str(namespace), str(key)), variant_level=1)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(CONTROL, in_signature="u")
    def SetColorScheme(self, value):
        self.color_scheme = int(value)
        self.SettingChanged(APPEARANCE, "color-scheme", dbus.UInt32(self.color_scheme))
