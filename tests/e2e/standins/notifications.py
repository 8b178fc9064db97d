"""Stand-in notification server: org.freedesktop.Notifications, recording every call."""
import dbus
import dbus.service

import record
from dbus_json import image_summary, plain

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
IMAGE_HINTS = ("image-data", "image_data", "icon_data")
CONTROL = "org.velto.Bed.Notifications"  # the bed's own handle on the stand-in
CLOSED_BY_USER = 2
CLOSED_BY_CALL = 3


class Notifications(dbus.service.Object):
    def __init__(self, bus, log, hang=False):
        """hang: take every Notify call and never answer it, as a server that hangs."""
        super().__init__(bus, PATH)
        self.log = log
        self.last_id = 0
        self.hang = hang

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout,
               sender=None, reply=None, error=None):
        if replaces_id:
            notification_id = int(replaces_id)
        else:
            self.last_id += 1
            notification_id = self.last_id
        record.append(self.log, {
            "event": "notify", "id": notification_id, "sender": str(sender),
            "app_name": str(app_name), "replaces_id": int(replaces_id), "app_icon": str(app_icon),
            "summary": str(summary), "body": str(body), "actions": plain(actions),
            "hints": {str(k): image_summary(v) if k in IMAGE_HINTS else plain(v) for k, v in hints.items()},
            "expire_timeout": int(expire_timeout), "hung": self.hang})
        if not self.hang:
            reply(dbus.UInt32(notification_id))

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body", "body-markup", "icon-static", "persistence"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("Velto bed notifications", "Velto", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, notification_id):
        record.append(self.log, {"event": "close", "id": int(notification_id)})
        self.NotificationClosed(notification_id, CLOSED_BY_CALL)

    @dbus.service.method(CONTROL, in_signature="us")
    def Click(self, notification_id, action_key):
        """What a person's click on a notification makes the server send."""
        record.append(self.log, {"event": "clicked", "id": int(notification_id), "action": str(action_key)})
        self.ActionInvoked(notification_id, action_key)
        self.NotificationClosed(notification_id, CLOSED_BY_USER)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass
