"""Acts on the shell as a person and as the operating system would, and reads what it shows.

Window state comes from the X server and the window manager (xdotool, xwininfo, xprop);
tray actions go over the private session bus, as a tray host would send them.

Under Wayland (a bed with wayland=True) no client can read or act on another client's
window: there the window is found through the application's own bus objects, screenshots
come from the compositor (weston-screenshooter), and the X-only reads and acts fail with
a clear message instead of giving a false answer."""
import os
import re
import signal
import subprocess
import time

from . import x11
from .waits import wait_until

TRAY_ITEM = "org.kde.StatusNotifierItem"
DBUS_MENU = "com.canonical.dbusmenu"
WINDOW_READ_ATTEMPTS = 5
APP_ID = "com.velto.desktop"
APP_PATH = "/com/velto/desktop"


def _dbus_json():
    """The stand-ins' D-Bus-to-JSON helpers (one copy for both sides)."""
    import importlib.util
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "standins", "dbus_json.py")
    spec = importlib.util.spec_from_file_location("bed_dbus_json", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class Window:
    """What the X server and the window manager say about one client window."""

    def __init__(self, wid, title, mapped, iconified, width, height, min_size, active):
        self.id = wid
        self.title = title
        self.mapped = mapped
        self.iconified = iconified
        self.width = width
        self.height = height
        self.min_size = min_size
        self.active = active

    @property
    def size(self):
        return (self.width, self.height)

    def __repr__(self):
        return (f"Window(0x{self.id:x}, {self.title!r}, mapped={self.mapped}, iconified={self.iconified}, "
                f"size={self.width}x{self.height}, min={self.min_size}, active={self.active})")


class Driver:
    def __init__(self, bed):
        self.bed = bed
        self.window_id = None
        self._bus = None

    def _tool(self, *argv, check=True):
        if self.bed.wayland and argv[0] in ("xdotool", "xwininfo", "xprop", "import"):
            raise AssertionError(f"{argv[0]} reads and acts on X windows; this bed runs a Wayland session")
        try:
            return self.bed.run_tool(*argv, check=check)
        except RuntimeError:
            self.assert_shell_alive()
            raise

    def assert_shell_alive(self, shell=None):
        """Fails with the shell's exit status and stderr when it is gone (a window
        that vanished usually means that)."""
        shell = shell or self.bed.shells[0]
        if shell.running():
            return
        status = shell.child.popen.wait()
        name = f" ({signal.Signals(-status).name})" if status < 0 else ""
        raise AssertionError(f"the shell exited with status {status}{name}; its stderr:\n{shell.stderr()}")

    # -- finding and reading the window ---------------------------------------------
    def wait_for_window(self, shell=None, timeout=30):
        """Waits for a mapped, titled window of the shell; remembers it and returns its state."""
        shell = shell or self.bed.shells[0]
        if self.bed.wayland:
            return self._wait_for_application_window(shell, timeout)

        def find():
            self.assert_shell_alive(shell)
            out = self._tool("xdotool", "search", "--onlyvisible", "--pid", str(shell.pid),
                             "--name", ".", check=False)
            ids = [int(line) for line in out.split()]
            return ids[0] if ids else None
        self.window_id = wait_until(find, timeout, "the shell's window to appear")
        return self.window()

    def _wait_for_application_window(self, shell, timeout):
        """Wayland: waits until the application has its main window, as the window's own
        actions object on the session bus shows; its state on screen cannot be read."""
        import dbus

        def exported():
            self.assert_shell_alive(shell)
            try:
                window = self.bus().get_object(APP_ID, APP_PATH + "/window/1", introspect=False)
                window.List(dbus_interface="org.gtk.Actions")
                return True
            except dbus.DBusException:
                return False
        wait_until(exported, timeout, "the shell's window to appear on the session bus")
        return None

    def window(self, wid=None):
        """The window's state. A read that races the window manager (the frame it
        asks about destroyed while the window is hidden or shown) is read again."""
        wid = wid or self.window_id
        for attempt in range(WINDOW_READ_ATTEMPTS):
            try:
                return self._read_window(wid)
            except RuntimeError:
                if attempt + 1 == WINDOW_READ_ATTEMPTS:
                    raise
                time.sleep(0.1)

    def _read_window(self, wid):
        info = self._tool("xwininfo", "-id", str(wid))
        props = self._tool("xprop", "-id", str(wid), "WM_STATE", "_NET_WM_STATE", "WM_NORMAL_HINTS",
                           "_NET_WM_NAME")
        active = self._tool("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
        width = int(re.search(r"Width: (\d+)", info).group(1))
        height = int(re.search(r"Height: (\d+)", info).group(1))
        mapped = "IsViewable" in info
        wm_iconic = re.search(r"window state: Iconic", props) is not None
        hidden = re.search(r"_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_HIDDEN", props) is not None
        minimum = re.search(r"minimum size: (\d+) by (\d+)", props)
        title = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', props)
        active_id = re.search(r"window id # (0x[0-9a-f]+)", active)
        return Window(wid, title.group(1) if title else self._tool("xdotool", "getwindowname", str(wid)).strip(),
                      mapped, wm_iconic or hidden, width, height,
                      (int(minimum.group(1)), int(minimum.group(2))) if minimum else None,
                      active_id is not None and int(active_id.group(1), 16) == wid)

    def wait_window(self, predicate, what, timeout=20):
        """Waits until the window's state satisfies `predicate`; returns that state."""
        return wait_until(lambda: (lambda w: w if predicate(w) else None)(self.window()), timeout, what)

    # -- acting on the window like a person and the window manager ------------------------
    def close_window(self):
        """A close request through the window manager, as from the title bar's close button."""
        x11.request_close(self.bed.env["DISPLAY"], self.window_id)

    def press_close_keys(self):
        """Alt+F4 on the focused window: the window manager turns it into a close request."""
        self._tool("xdotool", "key", "--clearmodifiers", "alt+F4")

    def minimize(self):
        self._tool("xdotool", "windowminimize", str(self.window_id))

    def resize(self, width, height):
        """Asks for a new size of the client area; the window manager may refuse or adjust it."""
        self._tool("xdotool", "windowsize", str(self.window_id), str(width), str(height))

    def activate(self):
        self._tool("xdotool", "windowactivate", "--sync", str(self.window_id))

    def click(self, x, y, button=1, modifiers=()):
        """A real click at (x, y) inside the window's content area, with keys held (e.g. "shift")."""
        argv = ["xdotool", "mousemove", "--window", str(self.window_id), str(x), str(y)]
        for key in modifiers:
            argv += ["keydown", key]
        argv += ["click", str(button)]
        for key in reversed(modifiers):
            argv += ["keyup", key]
        self._tool(*argv)

    def click_element(self, element_id, load_report, button=1, modifiers=()):
        """Clicks the element with this id, where the page's load report placed it
        (pages that include /static/app.js report their elements with an id)."""
        targets = load_report["data"].get("targets", {})
        if element_id not in targets:
            raise AssertionError(f"the page reported no element #{element_id}: {sorted(targets)}")
        x, y = targets[element_id]
        self.click(x, y, button, modifiers)

    def drag(self, source_window, source_xy, target_xy, steps=12):
        """Drags with the left button as a person would: presses at `source_xy` in `source_window`
        (another client's window), moves there in steps to `target_xy` in the shell's content area,
        pausing on the way so that the drag's messages go back and forth, and lets go there."""
        start = self._screen_point(source_window, *source_xy)
        end = self._screen_point(self.window_id, *target_xy)
        self._tool("xdotool", "mousemove", *map(str, start), "mousedown", "1")
        points = [(start[0] + 4 * i, start[1] + 4 * i) for i in range(1, 4)]  # past the drag threshold
        points += [(round(points[-1][0] + (end[0] - points[-1][0]) * i / steps),
                    round(points[-1][1] + (end[1] - points[-1][1]) * i / steps)) for i in range(1, steps + 1)]
        points += [(end[0] + 1, end[1]), end]  # a last move over the target, as a hand never rests still
        for x, y in points:
            self._tool("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.1)
        time.sleep(0.5)
        self._tool("xdotool", "mouseup", "1")

    def _screen_point(self, window, x, y):
        """(x, y) in a window's content area, on the screen."""
        geometry = dict(line.split("=", 1) for line in
                        self._tool("xdotool", "getwindowgeometry", "--shell", str(window)).split())
        return int(geometry["X"]) + x, int(geometry["Y"]) + y

    def scroll(self, x, y, up, modifiers=()):
        """A wheel notch at (x, y) in the content area, up or down, with keys held (e.g. "ctrl")."""
        self.click(x, y, 4 if up else 5, modifiers)

    def wait_for_popup(self, timeout=10):
        """Waits until the shell shows a window besides its main one (a context menu); returns its id."""
        return wait_until(lambda: (self.popups() or [None])[0], timeout, "a menu to show")

    def popups(self):
        """The shell's visible windows besides its main one (menus)."""
        out = self._tool("xdotool", "search", "--onlyvisible", "--pid", str(self.bed.shells[-1].pid), "--name", "",
                         check=False)
        return [int(line) for line in out.split() if int(line) != self.window_id]

    def key(self, *keys):
        self._tool("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self._tool("xdotool", "type", "--delay", "20", text)

    # -- the operating system's side --------------------------------------------------
    def send_signal(self, sig, shell=None):
        os.kill((shell or self.bed.shells[0]).pid, sig)

    def kill_web_processes(self):
        """Ends the engine's web processes as a crash or the out-of-memory killer would (SIGKILL);
        returns how many there were."""
        killed = 0
        for pid in os.listdir("/proc"):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
            except (FileNotFoundError, ProcessLookupError, NotADirectoryError):
                continue
            if name.startswith("WebKitWebProces"):
                try:
                    os.kill(int(pid), signal.SIGKILL)
                    killed += 1
                except ProcessLookupError:
                    pass
        return killed

    def portal_color_scheme(self, value):
        """The desktop's preference changes, as the settings portal stand-in reports it."""
        import dbus
        portal = self.bus().get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                       introspect=False)
        portal.SetColorScheme(dbus.UInt32(value), dbus_interface="org.velto.Bed.Portal")

    def launch_again(self, binary, *links, timeout=30, env=None):
        """A second launch of the shell (e.g. with velto:// links); returns its Shell when it ended.
        `env`: what the launcher adds to the environment (e.g. an activation token)."""
        return self.bed.run_shell(binary, links, timeout, env)

    def screenshot(self, name, window=False):
        """Saves a PNG of the whole screen (or of the shell's window) in the output folder.
        Under Wayland: the compositor's whole output, whatever `window` says."""
        path = os.path.join(self.bed.out, "screenshots", f"{name}.png")
        if self.bed.wayland:
            return self._compositor_screenshot(path)
        self._tool("import", "-window", str(self.window_id) if window else "root", path)
        return path

    def wait_for_content(self, name, min_colours=32, timeout=30):
        """Waits until the window's content area shows more than a few colours (a painted
        page, not an empty view); saves that picture as screenshots/<name>.png."""
        path = os.path.join(self.bed.out, "screenshots", f"{name}.png")

        def painted():
            self._tool("import", "-window", str(self.window_id), path)
            return self.colour_count(path) >= min_colours
        wait_until(painted, timeout, f"the window to show a painted page (>= {min_colours} colours)")
        return path

    def wait_for_colour(self, name, colour, timeout=30):
        """Waits until the window shows this colour ("#RRGGBB") somewhere; saves that picture
        as screenshots/<name>.png."""
        path = os.path.join(self.bed.out, "screenshots", f"{name}.png")

        def showing():
            self._tool("import", "-window", str(self.window_id), path)
            out = subprocess.run(["convert", path, "-format", "%c", "histogram:info:-"],
                                 capture_output=True, text=True, check=True).stdout
            return colour.upper() in out.upper()
        wait_until(showing, timeout, f"the window to show {colour}")
        return path

    def _compositor_screenshot(self, path):
        """weston-screenshooter (weston runs with --debug for it) writes into its working folder."""
        import glob
        import tempfile
        folder = tempfile.mkdtemp(dir=os.path.dirname(path))
        subprocess.run(["weston-screenshooter"], env=self.bed.env, cwd=folder, check=True,
                       capture_output=True, timeout=30)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if len(shots) != 1:
            raise RuntimeError(f"weston-screenshooter wrote {shots} instead of one picture")
        os.replace(shots[0], path)
        os.rmdir(folder)
        return path

    @staticmethod
    def pixels_of_colour(path, colour):
        """How many pixels of the picture have exactly this colour ("#rrggbb")."""
        out = subprocess.run(["convert", path, "-alpha", "off", "-fill", "black", "+opaque", colour,
                              "-fill", "white", "-opaque", colour, "-format", "%[fx:round(mean*w*h)]", "info:"],
                             capture_output=True, text=True, check=True)
        return int(out.stdout.strip())

    @staticmethod
    def colour_count(path):
        out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True, check=True)
        return int(out.stdout.strip())

    # -- tray, as a tray host would drive it ---------------------------------------------
    def bus(self):
        if self._bus is None:
            import dbus
            self._bus = dbus.bus.BusConnection(self.bed.env["DBUS_SESSION_BUS_ADDRESS"])
        return self._bus

    def notification_click(self, notification_id, action="default"):
        """A click on a shown notification: the server sends ActionInvoked, then NotificationClosed."""
        server = self.bus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       introspect=False)
        import dbus
        server.Click(dbus.UInt32(notification_id), action, dbus_interface="org.velto.Bed.Notifications")

    def tray_item(self, timeout=20):
        """The (bus name, object path) of the last item registered with the tray watcher."""
        tray = self.bed.record("tray")
        tray.wait_for(lambda r: r["event"] == "registered", timeout, "a tray item to register")
        record = tray.all(lambda r: r["event"] == "registered")[-1]
        return record["bus_name"], record["object_path"]

    def _tray_object(self, path=None):
        name, item_path = self.tray_item()
        return self.bus().get_object(name, path or item_path, introspect=False)

    def tray_properties(self):
        return self._tray_object().GetAll(TRAY_ITEM, dbus_interface="org.freedesktop.DBus.Properties")

    def tray_left_click(self, x=0, y=0):
        """What a tray host sends on a left click of the icon."""
        self._tray_call("Activate", x, y)

    def tray_middle_click(self, x=0, y=0):
        self._tray_call("SecondaryActivate", x, y)

    def tray_right_click(self, x=0, y=0):
        """What a tray host sends on a right click: a request for the context menu."""
        self._tray_call("ContextMenu", x, y)

    def _tray_call(self, method, x, y):
        import dbus
        getattr(self._tray_object(), method)(dbus.Int32(x), dbus.Int32(y), dbus_interface=TRAY_ITEM)

    def tray_menu(self):
        """The tray menu, read over com.canonical.dbusmenu: a list of (id, properties)."""
        menu_path = str(self.tray_properties()["Menu"])
        import dbus
        _, layout = self._tray_object(menu_path).GetLayout(
            dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"), dbus_interface=DBUS_MENU)
        return _dbus_json().menu_layout(layout)["children"]

    def tray_menu_click(self, label):
        """Activates the tray menu entry with this label, as a click in the menu would."""
        import dbus
        entries = self.tray_menu()
        matches = [e for e in entries if e["properties"].get("label", "").replace("_", "") == label]
        if not matches:
            raise AssertionError(f"no tray menu entry {label!r} in {entries}")
        menu_path = str(self.tray_properties()["Menu"])
        self._tray_object(menu_path).Event(dbus.Int32(matches[0]["id"]), "clicked", dbus.Int32(0, variant_level=1),
                                           dbus.UInt32(int(time.time())), dbus_interface=DBUS_MENU)
