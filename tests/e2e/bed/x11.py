"""Requests to the window manager that no command-line tool here sends (via libX11)."""
import ctypes

_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY = 1 << 19
_SUBSTRUCTURE_REDIRECT = 1 << 20
_SOURCE_PAGER = 2  # "a direct user action", per the EWMH


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def send_to_window_manager(display_name, window, message, data):
    """Sends an EWMH client message about `window` to the root window (as pagers do)."""
    x = _xlib()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open X display {display_name}")
    try:
        event = _Event()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.send_event = 1
        event.xclient.window = window
        event.xclient.message_type = x.XInternAtom(display, message.encode(), 0)
        event.xclient.format = 32
        for i, value in enumerate(data):
            event.xclient.data[i] = value
        x.XSendEvent(display, x.XDefaultRootWindow(display), 0,
                     _SUBSTRUCTURE_NOTIFY | _SUBSTRUCTURE_REDIRECT, ctypes.byref(event))
        x.XFlush(display)
    finally:
        x.XCloseDisplay(display)


def request_close(display_name, window):
    """_NET_CLOSE_WINDOW: the window manager asks the client to close (WM_DELETE_WINDOW)."""
    send_to_window_manager(display_name, window, "_NET_CLOSE_WINDOW", [0, _SOURCE_PAGER])
