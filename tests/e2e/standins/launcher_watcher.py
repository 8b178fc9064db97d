"""Stand-in of a dock: records the com.canonical.Unity.LauncherEntry "Update" signals on the bus."""
import record
from dbus_json import plain

INTERFACE = "com.canonical.Unity.LauncherEntry"


def watch(bus, log):
    def on_update(app_uri, properties, sender=None, path=None):
        record.append(log, {"event": "update", "sender": str(sender), "path": str(path),
                            "app_uri": str(app_uri), "properties": plain(properties)})
    bus.add_signal_receiver(on_update, signal_name="Update", dbus_interface=INTERFACE,
                            sender_keyword="sender", path_keyword="path")
