"""The Velto Desktop end-to-end test bed: the real shell in a real window, in private namespaces."""
from .bed import Bed, Shell
from .driver import Driver, Window
from .namespace import NotRoot
from .waits import JsonLines, WaitTimeout, wait_until

__all__ = ["Bed", "Shell", "Driver", "Window", "NotRoot", "JsonLines", "WaitTimeout", "wait_until"]
