"""The private desktop the shell runs in: X display, window manager, session bus, user folders."""
import os
import subprocess

from .procs import read_line
from .waits import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
STANDINS = os.path.join(os.path.dirname(HERE), "standins")
PYTHON = "/usr/bin/python3"

# What GTK, GLib and WebKit read from XDG_DATA_DIRS; nothing else (no other URL handlers).
# Not fonts: fontconfig finds /usr/share/fonts itself, and a link under a new path each run
# makes it scan every font again and write a cache for that path into the system's cache.
SHARED_DATA = ("glib-2.0", "icons", "mime", "themes", "X11", "gtk-3.0")
# Variables that may pass from the caller into the bed (sanitizer settings, locale).
PASSED_THROUGH = ("PATH", "LANG", "LC_ALL", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
URL_SCHEMES = ("http", "https", "mailto", "tel")
# Handed over, these would be a fault: the recorder takes them too, so that a hand-over is seen.
FORBIDDEN_SCHEMES = ("smb", "ftp", "sftp", "nfs", "bedapp")
FILE_TYPES = ("application/x-java-archive", "application/pdf", "application/x-shellscript",
              "application/x-executable", "application/x-desktop", "application/octet-stream",
              "text/plain", "text/html", "inode/directory")

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse><dragThreshold>1</dragThreshold></mouse>
  <applications/>
</openbox_config>
"""

DBUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <servicedir>{services}</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def user_folders(root):
    """A temporary HOME with XDG folders; returns the environment variables naming them."""
    names = {"HOME": "home", "XDG_CONFIG_HOME": "home/.config", "XDG_DATA_HOME": "home/.local/share",
             "XDG_CACHE_HOME": "home/.cache", "XDG_STATE_HOME": "home/.local/state",
             "XDG_RUNTIME_DIR": "runtime", "TMPDIR": "tmp"}
    env = {}
    for var, rel in names.items():
        path = os.path.join(root, rel)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[var] = path
    shared = os.path.join(root, "share")
    os.makedirs(shared, exist_ok=True)
    for name in SHARED_DATA:
        if os.path.exists(os.path.join("/usr/share", name)):
            os.symlink(os.path.join("/usr/share", name), os.path.join(shared, name))
    env["XDG_DATA_DIRS"] = shared
    env["XDG_CONFIG_DIRS"] = "/etc/xdg"
    return env


def base_environment(root, display, bus_address):
    """The environment of every program in the bed, built from scratch."""
    env = {k: os.environ[k] for k in PASSED_THROUGH if k in os.environ}
    env.setdefault("PATH", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")
    env.setdefault("LANG", "C.UTF-8")
    env.update(user_folders(root))
    env.update({
        "DISPLAY": display,
        "DBUS_SESSION_BUS_ADDRESS": bus_address,
        "GSETTINGS_BACKEND": "memory",
        "GDK_BACKEND": "x11",
        "NO_AT_BRIDGE": "1",
        "GTK_A11Y": "none",
        # Xvfb has no DRI: WebKit's DMA-BUF renderer gets there too, but its fallback takes
        # about 10 s to the first paint here against about 4 s without it (measured).
        "WEBKIT_DISABLE_DMABUF_RENDERER": "1",
    })
    return env


def start_xvfb(procs, size=(1920, 1200)):
    """Starts Xvfb on the first free display; returns the display name (":N")."""
    read_fd, write_fd = os.pipe()
    try:
        procs.start("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             f"{size[0]}x{size[1]}x24", "-nolisten", "tcp", "-noreset"],
                    env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")}, pass_fds=(write_fd,))
        os.close(write_fd)
        write_fd = None
        return ":" + read_line(read_fd, 20, "Xvfb to report its display")
    finally:
        os.close(read_fd)
        if write_fd is not None:
            os.close(write_fd)


def start_openbox(procs, env, root):
    rc = os.path.join(root, "openbox-rc.xml")
    with open(rc, "w") as f:
        f.write(OPENBOX_RC)
    procs.start("openbox", ["openbox", "--sm-disable", "--config-file", rc], env=env)

    def wm_ready():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             capture_output=True, text=True).stdout
        return "window id" in out
    wait_until(wm_ready, 20, "openbox to manage the display")


def start_session_bus(procs, root):
    """Starts a private dbus-daemon whose socket and service folder are inside `root`."""
    services = os.path.join(root, "dbus-services")
    os.makedirs(services, exist_ok=True)
    config = os.path.join(root, "session-bus.conf")
    with open(config, "w") as f:
        f.write(DBUS_CONFIG.format(socket=os.path.join(root, "bus"), services=services))
    read_fd, write_fd = os.pipe()
    try:
        procs.start("dbus-daemon", ["dbus-daemon", f"--config-file={config}", "--nofork",
                                    f"--print-address={write_fd}"],
                    env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")}, pass_fds=(write_fd,))
        os.close(write_fd)
        write_fd = None
        return read_line(read_fd, 20, "dbus-daemon to report its address")
    finally:
        os.close(read_fd)
        if write_fd is not None:
            os.close(write_fd)


def _desktop_quote(arg):
    return '"' + arg.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$").replace("`", "\\`") + '"'


def register_recorder(env, opened_log):
    """Makes a recorder the default handler of http, https, mailto and tel URLs, and of
    FORBIDDEN_SCHEMES and FILE_TYPES.

    Whatever the shell hands to the system to open ends up as a line in `opened_log`."""
    types = [f"x-scheme-handler/{s}" for s in URL_SCHEMES + FORBIDDEN_SCHEMES] + list(FILE_TYPES)
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    name = "velto-bed-recorder.desktop"
    exec_line = " ".join(_desktop_quote(a) for a in
                         (PYTHON, os.path.join(STANDINS, "recorder.py"), opened_log)) + " %u"
    with open(os.path.join(apps, name), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=URL recorder\nNoDisplay=true\n"
                f"Exec={exec_line}\n"
                "MimeType=" + "".join(f"{t};" for t in types) + "\n")
    subprocess.run(["update-desktop-database", apps], env=env, check=True)
    subprocess.run(["xdg-mime", "default", name, *types], env=env, check=True)
