"""The bed's private namespaces: mounts, network and PIDs.

enter() re-runs the calling script under `unshare`; prepare() then, inside, brings up the
loopback network, names the test hosts and makes the system trust a throwaway CA. All of
it lives in the namespace only and ends with it: nothing on the machine changes.
"""
import ctypes
import os
import signal
import shutil
import subprocess
import sys
import tempfile

from . import certs

_MARK = "VELTO_BED_NAMESPACE"
_ROOT = "VELTO_BED_ROOT"
PYTHON = "/usr/bin/python3"
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
HOSTS = """127.0.0.1\tlocalhost velto.test mail.velto.test other.test """ + " ".join(certs.BAD_TLS_HOSTS) + """
::1\tlocalhost ip6-localhost ip6-loopback
"""


class NotRoot(Exception):
    pass


def inside():
    return os.environ.get(_MARK) == "1" and os.getpid() == 1


def enter(argv):
    """Runs `argv` (a Python script and its arguments) inside new namespaces and exits with
    its status; returns at once when already inside.

    The script runs as PID 1 of its own PID namespace: when it ends, or when `unshare` dies
    (--kill-child; `unshare` itself dies with this process), the kernel ends every process
    the bed started. SIGTERM and SIGHUP sent here are passed on to the script, which turns
    them into an orderly teardown; Ctrl-C reaches it directly."""
    if inside():
        return
    if os.geteuid() != 0:
        raise NotRoot("the test bed needs root (unshare, mounts, ports 80 and 443)")
    # The mount point of the bed's private tmpfs; made and removed out here, so that it goes
    # away also when the inside ends abruptly.
    root = tempfile.mkdtemp(prefix="velto-bed-")
    env = dict(os.environ, **{_MARK: "1", _ROOT: root})
    unshare = subprocess.Popen(
        ["/usr/bin/unshare", "--mount", "--net", "--pid", "--fork", "--kill-child", "--mount-proc",
         "--propagation", "private", "--", PYTHON, *argv],
        env=env, preexec_fn=_die_with_parent)

    def forward(signum, frame):
        for pid in _children(unshare.pid):
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # the terminal sends it to the script too
    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGHUP, forward)
    status = unshare.wait()
    shutil.rmtree(root, ignore_errors=True)
    sys.exit(status if status >= 0 else 128 - status)


def install_teardown_signals():
    """Inside: SIGTERM and SIGHUP end the run like Ctrl-C, through every finally block.

    (As PID 1 the script would otherwise ignore them.)"""
    def interrupt(signum, frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, interrupt)
    signal.signal(signal.SIGHUP, interrupt)


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL, 0, 0, 0)  # PR_SET_PDEATHSIG


class Namespace:
    """What prepare() set up: the scratch folder (a private tmpfs) and the TLS files."""

    def __init__(self, root, ca, server_cert, server_key, bad_certs):
        self.root = root
        self.ca = ca
        self.server_cert = server_cert
        self.server_key = server_key
        self.bad_certs = bad_certs  # {host: (cert, key)}, certificates no client may accept

    def scratch(self, name):
        """A new, empty folder on the private tmpfs."""
        return tempfile.mkdtemp(prefix=f"{name}-", dir=self.root)

    def close(self):
        subprocess.run(["umount", "-l", self.root], check=False)


def _run(*argv):
    subprocess.run(argv, check=True)


def prepare(private_x11=True):
    """Sets up the namespace entered by enter(); returns a Namespace."""
    if not inside():
        raise RuntimeError("prepare() runs only inside the bed's namespaces (call enter() first)")
    root = os.environ[_ROOT]
    _run("mount", "-t", "tmpfs", "-o", "mode=0755", "velto-bed", root)
    _run("ip", "link", "set", "lo", "up")
    # Without a second IPv4 address glibc's AI_ADDRCONFIG makes IPv4 look-ups fail.
    _run("ip", "addr", "add", "127.0.0.2/8", "dev", "lo")

    hosts = os.path.join(root, "hosts")
    with open(hosts, "w") as f:
        f.write(HOSTS)
    _run("mount", "--bind", hosts, "/etc/hosts")

    tls = os.path.join(root, "tls")
    os.mkdir(tls)
    ca, server_cert, server_key = certs.make_certificates(tls)
    bad_certs = certs.make_bad_certificates(tls)
    bundle = os.path.join(root, "ca-certificates.crt")
    with open(SYSTEM_BUNDLE, "rb") as system, open(ca, "rb") as ours, open(bundle, "wb") as out:
        out.write(system.read().rstrip(b"\n") + b"\n" + ours.read())
    _run("mount", "--bind", bundle, SYSTEM_BUNDLE)

    if private_x11:
        # The X server's sockets stay private too (the abstract one already is, by --net).
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        _run("mount", "-t", "tmpfs", "-o", "mode=1777", "velto-bed-x11", "/tmp/.X11-unix")
    return Namespace(root, ca, server_cert, server_key, bad_certs)
