"""The bed's child processes: each in a process group of its own, none outliving the bed.

Three layers make sure nothing is left running:
- every child gets PR_SET_PDEATHSIG=SIGKILL, so it dies with the bed process;
- stop_all() ends each process group, newest first (SIGTERM, then SIGKILL);
- inside the bed's own PID namespace the bed is PID 1: reap_namespace() kills whatever
  is left (grandchildren that left their group), and the kernel kills the rest when it exits.
"""
import ctypes
import os
import signal
import subprocess
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class Child:
    """A started process, with the files its output goes to."""

    def __init__(self, name, popen, log_path):
        self.name = name
        self.popen = popen
        self.log_path = log_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def stop(self, grace=5.0):
        """Ends the child's whole process group; returns the child's exit status."""
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
            if self.popen.poll() is not None:
                break
            _signal_group(self.popen.pid, sig)
            try:
                self.popen.wait(wait)
            except subprocess.TimeoutExpired:
                pass
        _signal_group(self.popen.pid, signal.SIGKILL)  # stragglers of the group
        return self.popen.wait()


def _signal_group(pgid, sig):
    try:
        os.killpg(pgid, sig)
    except (ProcessLookupError, PermissionError):
        pass


class Processes:
    """Starts children and stops all of them, newest first."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self._children = []

    def start(self, name, argv, env, *, stdout=None, stderr=None, pass_fds=(), cwd=None):
        """Starts `argv` in a new session; output goes to <log_dir>/<name>.log unless given."""
        log_path = os.path.join(self.log_dir, f"{name}.log")
        with open(log_path, "ab") as log:
            popen = subprocess.Popen(
                argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                stdout=log if stdout is None else stdout,
                stderr=log if stderr is None else stderr,
                pass_fds=pass_fds, start_new_session=True, preexec_fn=_die_with_parent)
        child = Child(name, popen, log_path)
        self._children.append(child)
        return child

    def stop_all(self):
        while self._children:
            self._children.pop().stop(grace=3.0)
        reap_namespace()


def reap_namespace():
    """As PID 1 of the bed's namespace: kills every other process in it and reaps them."""
    if os.getpid() != 1:
        return
    for _ in range(50):
        others = [int(p) for p in os.listdir("/proc") if p.isdigit() and int(p) != 1]
        for pid in others:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        _reap_zombies()
        if not others:
            return
        time.sleep(0.02)


def _reap_zombies():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def read_line(fd, timeout, what):
    """Reads one line that a starting child writes to the pipe `fd` (e.g. -displayfd)."""
    import select
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(left, 0))
        if not ready:
            raise TimeoutError(f"timed out after {timeout:g} s waiting for {what}")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what}: the process closed its pipe without an answer")
        data += chunk
    return data.decode().strip()
