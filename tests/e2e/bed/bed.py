"""One run of the test bed: everything the shell needs around it, and its records.

    with Bed(namespace, out="/path/out", pages="/path/pages") as bed:
        shell = bed.start_shell("/path/velto-desktop")
        bed.driver.wait_for_window()

Output folder (all JSON lines, one record a line, each with a "time"):
  requests.jsonl       every request the stand-in service received
  reports.jsonl        what pages posted to /__report (built-in pages report each load)
  auth.jsonl           codes received by /api/auth/desktop/complete
  notifications.jsonl  notifications shown, and closed
  tray.jsonl           tray items registered, their properties and menu layouts
  opened.jsonl         URLs the shell handed to the system to open (folders too)
  launcher.jsonl       launcher entry progress signals (com.canonical.Unity.LauncherEntry Update)
  shell.jsonl          each shell process: start, exit status and standard error
  shell-N.stderr/.stdout, logs/ (the bed's own programs), screenshots/
"""
import json
import os
import subprocess
import time

from . import desktop
from .driver import Driver
from .procs import Processes, read_line
from .waits import JsonLines, wait_until

STANDINS = desktop.STANDINS
PYTHON = desktop.PYTHON
RECORDS = ("requests", "reports", "auth", "notifications", "tray", "opened", "shell", "launcher")


class Shell:
    """A shell process started by the bed."""

    def __init__(self, bed, child, number, argv):
        self.bed = bed
        self.child = child
        self.number = number
        self.argv = argv
        self.exit_status = None

    @property
    def pid(self):
        return self.child.pid

    def running(self):
        return self.child.running()

    def wait_exit(self, timeout=20):
        """Waits for the process to end by itself; returns its exit status."""
        wait_until(lambda: not self.running(), timeout, f"shell {self.number} to exit")
        return self._finish(self.child.popen.wait())

    def stop(self):
        """Ends the process if it still runs (recorded as stopped by the bed)."""
        if self.exit_status is not None:
            return self.exit_status
        stopped = self.running()
        return self._finish(self.child.stop(grace=5.0), stopped_by_bed=stopped)

    def view_events(self, event=None):
        """What a probe started with --watch-view printed: its JSON lines, of one event or all."""
        from .waits import read_jsonl
        path = os.path.join(self.bed.out, f"shell-{self.number}.stdout")
        return [r for r in read_jsonl(path) if event is None or r.get("event") == event]

    def wait_view_event(self, predicate, what, after=0, timeout=20):
        """Waits for a --watch-view line matching `predicate` among lines `after` onwards."""
        return wait_until(lambda: next((r for r in self.view_events()[after:] if predicate(r)), None), timeout, what)

    def stderr(self):
        with open(self._stderr_path(), encoding="utf-8", errors="replace") as f:
            return f.read()

    def _stderr_path(self):
        return os.path.join(self.bed.out, f"shell-{self.number}.stderr")

    def _finish(self, status, stopped_by_bed=False):
        if self.exit_status is None:
            self.exit_status = status
            self.bed.record("shell").append_record({
                "event": "exit", "shell": self.number, "pid": self.pid, "status": status,
                "stopped_by_bed": stopped_by_bed, "stderr": self.stderr()})
        return self.exit_status


class Record(JsonLines):
    def append_record(self, record):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"time": round(time.time(), 3), **record}, ensure_ascii=False) + "\n")


class Bed:
    def __init__(self, namespace, out, *, pages=None, display=None, screen=(1920, 1200), services=(),
                 wayland=False):
        """`display`: an X display to show the shell on (the rest stays private);
        None starts Xvfb with openbox, or with wayland=True a headless weston (no X at all).
        `services`: arguments for the desktop services' stand-in (e.g. ["--services", "tray"],
        ["--hang-notifications"])."""
        self.namespace = namespace
        self.out = os.path.abspath(out)
        self.pages = os.path.abspath(pages) if pages else None
        self.user_display = display
        self.screen = screen
        self.procs = None
        self.env = None
        self.shells = []
        self.services = list(services)
        self.service = None
        self.wayland = wayland
        self.driver = Driver(self)

    # -- records -------------------------------------------------------------------
    def record(self, name):
        return Record(os.path.join(self.out, f"{name}.jsonl"))

    @property
    def requests(self):
        return self.record("requests")

    @property
    def reports(self):
        return self.record("reports")

    # -- life cycle ------------------------------------------------------------------
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        for sub in ("", "logs", "screenshots"):
            os.makedirs(os.path.join(self.out, sub), exist_ok=True)
        for name in RECORDS:
            open(os.path.join(self.out, f"{name}.jsonl"), "a").close()
        root = self.namespace.scratch("bed")
        self.procs = Processes(os.path.join(self.out, "logs"))
        display = None if self.wayland else self.user_display or desktop.start_xvfb(self.procs, self.screen)
        bus = desktop.start_session_bus(self.procs, root)
        self.env = desktop.base_environment(root, display, bus)
        if self.wayland:
            desktop.start_weston(self.procs, self.env, self.screen)
        elif self.user_display:
            xauthority = os.environ.get("XAUTHORITY") or os.path.expanduser("~/.Xauthority")
            if os.path.exists(xauthority):
                self.env["XAUTHORITY"] = xauthority
        else:
            desktop.start_openbox(self.procs, self.env, root)
        self.start_service()
        self.start_desktop_services(self.services)
        desktop.register_recorder(self.env, os.path.join(self.out, "opened.jsonl"))

    def start_service(self):
        """Starts the stand-in mail service (the bed does at start) and waits until it serves."""
        service = [PYTHON, os.path.join(STANDINS, "service.py"), "--out", self.out,
                   "--cert", self.namespace.server_cert, "--key", self.namespace.server_key]
        if self.pages:
            service += ["--pages", self.pages]
        for host, (cert, key) in self.namespace.bad_certs.items():
            service += ["--host-cert", host, cert, key]
        self.service = self._start_ready("service", service)

    def stop_service(self):
        """Stops the stand-in mail service: its hosts refuse connections until start_service()."""
        if self.service:
            self.service.stop(grace=3.0)
            self.service = None

    def start_desktop_services(self, args=(), name="desktop-services"):
        """Starts the stand-in desktop services (all, or those `args` pick) and waits until they serve.
        Called again with other --services, it brings a service up late (a tray host that starts later)."""
        self._start_ready(name, [PYTHON, os.path.join(STANDINS, "desktop_services.py"), "--out", self.out, *args])

    def _start_ready(self, name, argv, timeout=20):
        """Starts a stand-in and waits for the "ready" line it prints when it serves."""
        read_fd, write_fd = os.pipe()
        try:
            child = self.procs.start(name, argv, env=self.env, stdout=write_fd)
            os.close(write_fd)
            write_fd = None
            line = read_line(read_fd, timeout, f"{name} to be ready")
            if line != "ready":
                raise RuntimeError(f"{name} said {line!r} instead of ready")
            return child
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)

    def start_shell(self, binary, args=(), env=None):
        """Starts the shell with the bed's environment, and `env` over it."""
        number = len(self.shells) + 1
        argv = [os.path.abspath(binary), *args]
        stdout = open(os.path.join(self.out, f"shell-{number}.stdout"), "wb")
        stderr = open(os.path.join(self.out, f"shell-{number}.stderr"), "wb")
        with stdout, stderr:  # files, not pipes: programs the shell launches inherit them
            child = self.procs.start(f"shell-{number}", argv, env={**self.env, **(env or {})},
                                     stdout=stdout, stderr=stderr)
        shell = Shell(self, child, number, argv)
        self.shells.append(shell)
        self.record("shell").append_record({"event": "start", "shell": number, "pid": child.pid, "argv": argv})
        return shell

    def run_shell(self, binary, args=(), timeout=30, env=None):
        """Runs another shell process to its end (e.g. a second launch); returns the Shell."""
        shell = self.start_shell(binary, args, env)
        shell.wait_exit(timeout)
        return shell

    def stop(self):
        for shell in reversed(self.shells):
            shell.stop()
        if self.procs:
            self.procs.stop_all()
            self.procs = None

    def run_tool(self, *argv, check=True):
        """Runs a desktop tool (xdotool, xprop...) against the bed's display; returns stdout."""
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout
