"""Turns D-Bus values into plain JSON values for the bed's records."""
import dbus

LARGE_BYTES = 64


def plain(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64,
                          dbus.UInt16, dbus.UInt32, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature, str)):
        return str(value)
    if isinstance(value, dbus.ByteArray):
        return {"bytes": len(value)}
    if isinstance(value, dbus.Dictionary) or isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        if len(value) > LARGE_BYTES and all(isinstance(v, dbus.Byte) for v in value[:8]):
            return {"bytes": len(value)}
        return [plain(v) for v in value]
    return value


def image_summary(value):
    """An image-data hint or an IconPixmap entry, its pixels counted, not listed."""
    items = [plain(v) for v in value[:-1]] + [{"bytes": len(value[-1])}] if len(value) else []
    if len(items) == 7:  # (iiibiiay): width, height, rowstride, has alpha, bits, channels, data
        keys = ("width", "height", "rowstride", "has_alpha", "bits_per_sample", "channels", "data")
        return dict(zip(keys, items))
    if len(items) == 3:  # (iiay): width, height, ARGB32 data
        return dict(zip(("width", "height", "data"), items))
    return items


def menu_layout(node):
    """A com.canonical.dbusmenu layout node (ia{sv}av) as nested objects."""
    item_id, properties, children = node
    return {"id": int(item_id), "properties": plain(properties),
            "children": [menu_layout(child) for child in children]}
