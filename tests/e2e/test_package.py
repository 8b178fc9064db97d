#!/usr/bin/python3
"""The Debian package, tried as a new user would: installed with dpkg, the shell started from
its installed desktop entry, a sign-in link opened with xdg-open reaches it, and removing the
package takes the entry, the icons and the program away again.

dpkg writes into /usr and /var: both get a throwaway overlay in the bed's mount namespace
first (the install refuses to run without it), so the machine's own files and package
database never change, whatever happens to the test."""
import os
import re
import shutil
import subprocess

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load
from bed.waits import wait_until

PACKAGE = "velto-desktop"
APP_ID = "com.velto.desktop"
ENTRY = f"/usr/share/applications/{APP_ID}.desktop"
MIME_CACHE = "/usr/share/applications/mimeinfo.cache"
ICON_CACHE = "/usr/share/icons/hicolor/icon-theme.cache"
OVERLAID = ("/usr", "/var")
SIZES = (16, 32, 48, 64, 128, 256, 512)


def run(*argv, env=None, check=True):
    result = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=300)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}")
    return result.stdout


def filesystem_type(path):
    return run("findmnt", "-n", "-o", "FSTYPE", "--mountpoint", path, check=False).strip()


def overlay_system_folders(scratch):
    """Mounts a tmpfs-backed overlay on each of OVERLAID, in this mount namespace only."""
    run("mount", "-t", "tmpfs", "-o", "mode=0755", "velto-package", scratch)
    for folder in OVERLAID:
        name = folder.strip("/")
        upper, work = os.path.join(scratch, "upper", name), os.path.join(scratch, "work", name)
        os.makedirs(upper)
        os.makedirs(work)
        run("mount", "-t", "overlay", "velto-package-" + name, "-o",
            f"lowerdir={folder},upperdir={upper},workdir={work}", folder)


def installed_version():
    return run("dpkg-query", "-W", "-f=${Status} ${Version}", PACKAGE, check=False).strip()


def exited(pid):
    """The launcher has gone, so the bed (PID 1 of its namespace) is the shell's parent and reaps it."""
    try:
        return os.waitpid(pid, os.WNOHANG)[0] == pid
    except ChildProcessError:
        return not os.path.exists(f"/proc/{pid}")


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


class Package(BedTestCase):
    def build_package(self, out):
        """The package of the build under test (its CPack configuration)."""
        config = testcase.Options.package_config
        if not config:
            self.skipTest("no package configuration given (--package-config)")
        folder = os.path.join(out, "package")
        run("cpack", "-G", "DEB", "--config", config, "-B", folder)
        debs = [name for name in os.listdir(folder) if name.endswith(".deb")]
        self.assertEqual(1, len(debs), debs)
        self.assertRegex(debs[0], r"^velto-desktop_\d+\.\d+\.\d+[^_]*-\d+_[a-z0-9]+\.deb$")
        return os.path.join(folder, debs[0])

    def test_install_launch_from_the_entry_open_a_sign_in_link_and_remove(self):
        bed = self.start_bed(shell=False)
        deb = self.build_package(bed.out)
        scratch = bed.namespace.scratch("package")
        self.addCleanup(lambda: [run("umount", "-l", f, check=False) for f in reversed(OVERLAID)])
        overlay_system_folders(scratch)
        for folder in OVERLAID:
            if filesystem_type(folder) != "overlay":
                raise RuntimeError(f"{folder} is not overlaid; dpkg would change the machine")
        self.assertEqual("", installed_version(), "the package is not installed before the test")

        # dpkg as root runs it (sudo): with the system's environment, not the session's.
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "DEBIAN_FRONTEND": "noninteractive"}
        run("dpkg", "-i", deb, env=env)
        self.assertTrue(installed_version().startswith("install ok installed"))
        files = [line for line in run("dpkg", "-L", PACKAGE).splitlines() if line.strip()]
        for path in [ENTRY, f"/usr/bin/{PACKAGE}", f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
                     f"/usr/share/doc/{PACKAGE}/copyright", f"/usr/share/doc/{PACKAGE}/changelog.Debian.gz",
                     *(f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in SIZES)]:
            self.assertIn(path, files)
            self.assertTrue(os.path.isfile(path), path)
        # The distribution's triggers registered the scheme and the icons.
        for scheme in ("velto", "mailto"):
            self.assertIn(f"x-scheme-handler/{scheme}={APP_ID}.desktop;".encode(), read_bytes(MIME_CACHE))
        self.assertIn(APP_ID.encode(), read_bytes(ICON_CACHE))

        # The bed's data folders name only what it needs; now the system's entries too.
        os.symlink("/usr/share/applications", os.path.join(bed.env["XDG_DATA_DIRS"], "applications"))
        with open(os.path.join(bed.out, "logs", "launched.log"), "wb") as log:
            # The file name in full: gtk-launch takes an id that already ends in ".desktop" as it is.
            subprocess.run(["gtk-launch", f"{APP_ID}.desktop"], env=bed.env, stdout=log, stderr=log, check=True, timeout=30)
        pid = self.wait_for_application(bed)
        self.assertEqual(f"/usr/bin/{PACKAGE}", os.readlink(f"/proc/{pid}/exe"))
        bed.reports.wait_for(is_load(START_PATH), timeout=60, what=f"{START_PATH} to load")
        window = wait_until(lambda: bed.run_tool("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                                                 "--name", ".", check=False).split(), 30, "the window")[0]
        # The window's class names the entry's StartupWMClass (its instance name, which is also
        # the Wayland app id): that is how docks and task bars tie the window to its entry.
        wm_class = re.findall(r'"([^"]*)"', bed.run_tool("xprop", "-id", window, "WM_CLASS"))
        with open(ENTRY, encoding="utf-8") as f:
            startup_class = re.search(r"^StartupWMClass=(.*)$", f.read(), re.M).group(1)
        self.assertEqual(startup_class, wm_class[0], f"WM_CLASS {wm_class}")

        subprocess.run(["xdg-open", "velto://auth?code=pkg-test"], env=bed.env, check=True, timeout=30)
        self.assertEqual("pkg-test", bed.record("auth").wait_for(lambda r: True, what="the completion")["code"])
        bed.driver.tray_menu_click("Quit")
        wait_until(lambda: exited(pid), 30, "the shell to quit")

        run("dpkg", "--purge", PACKAGE, env=env)
        self.assertEqual("", installed_version().replace("unknown ok not-installed", "").strip())
        left = [path for path in files if os.path.lexists(path) and not os.path.isdir(path)]
        self.assertEqual([], left, "files of the package left after its removal")
        self.assertFalse(os.path.exists(f"/usr/share/doc/{PACKAGE}"))
        self.assertNotIn(b"x-scheme-handler/velto=", read_bytes(MIME_CACHE))
        self.assertNotIn(APP_ID.encode(), read_bytes(ICON_CACHE))
        self.assertIsNone(shutil.which(PACKAGE, path=bed.env["PATH"]))

    @staticmethod
    def wait_for_application(bed):
        """The process id of the shell that owns the application's name on the session bus."""
        import dbus
        bus = bed.driver.bus()

        def owner():
            try:
                return int(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetConnectionUnixProcessID(
                    APP_ID, dbus_interface="org.freedesktop.DBus"))
            except dbus.DBusException:
                return None
        return wait_until(owner, 60, "the launched shell to own its name on the session bus")


if __name__ == "__main__":
    testcase.main()
