"""Counts calls into a program's own functions with kernel uprobes (root, tracefs).

One probe on the entry of every function of the binary whose demangled name starts with one of
the given prefixes (the shell's and the framework's namespaces). Used to show which of the
program's own functions run while it should be idle; inlined code runs inside its probed caller.

    probes = OwnCodeProbes(binary, ("casement::", "velto::"))
    probes.install(); probes.enable(); ...; calls = probes.read(); probes.disable(); probes.remove()

Installed probes cost nothing until enabled: the kernel arms them only then.
"""
import os
import re
import subprocess

TRACEFS = next((p for p in ("/sys/kernel/tracing", "/sys/kernel/debug/tracing")
                if os.path.exists(os.path.join(p, "uprobe_events"))), None)
GROUP = "velto_own"
LINE = re.compile(r"^\s*(?P<thread>.+?)-(?P<tid>\d+)\s+\[\d+\].*?:\s+(?P<event>f\d+):")


def _load_segments(binary):
    segments = []
    for line in subprocess.run(["readelf", "-lW", binary], capture_output=True, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if fields and fields[0] == "LOAD":
            offset, vaddr, memsz = int(fields[1], 16), int(fields[2], 16), int(fields[5], 16)
            segments.append((vaddr, offset, memsz))
    return segments


def own_functions(binary, prefixes):
    """{file offset: demangled name} of the binary's functions under `prefixes`."""
    symbols = {}
    for line in subprocess.run(["nm", "--defined-only", binary], capture_output=True, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TtWw":
            symbols.setdefault(int(fields[0], 16), fields[2])
    names = subprocess.run(["c++filt"], input="\n".join(symbols.values()), capture_output=True,
                           text=True, check=True).stdout.splitlines()
    segments = _load_segments(binary)
    out = {}
    for (address, _), name in zip(symbols.items(), names):
        if not name.startswith(prefixes) or "[clone" in name:
            continue
        for vaddr, offset, memsz in segments:
            if vaddr <= address < vaddr + memsz:
                out[address - vaddr + offset] = name
                break
    return out


class OwnCodeProbes:
    def __init__(self, binary, prefixes):
        if TRACEFS is None:
            raise RuntimeError("no tracefs with uprobe_events")
        self.binary = os.path.realpath(binary)
        self.functions = own_functions(self.binary, tuple(prefixes))
        self.events = {}

    def _write(self, path, text):
        fd = os.open(os.path.join(TRACEFS, path), os.O_WRONLY | os.O_APPEND)
        try:
            os.write(fd, text.encode())
        finally:
            os.close(fd)

    def install(self):
        for number, (offset, name) in enumerate(sorted(self.functions.items())):
            event = f"f{number}"
            self._write("uprobe_events", f"p:{GROUP}/{event} {self.binary}:0x{offset:x}\n")
            self.events[event] = name
        self._write("buffer_size_kb", "8192")

    def enable(self):
        self.clear()
        self._write(f"events/{GROUP}/enable", "1")

    def disable(self):
        self._write(f"events/{GROUP}/enable", "0")

    def clear(self):
        with open(os.path.join(TRACEFS, "trace"), "w"):
            pass

    def read(self):
        """[(thread name, thread id, function)] recorded since the last clear()."""
        calls = []
        with open(os.path.join(TRACEFS, "trace")) as f:
            for line in f:
                match = LINE.match(line)
                if match and match.group("event") in self.events:
                    calls.append((match.group("thread").strip(), int(match.group("tid")),
                                  self.events[match.group("event")]))
        return calls

    def remove(self):
        if not self.events:
            return
        self._write(f"events/{GROUP}/enable", "0")
        for event in self.events:
            self._write("uprobe_events", f"-:{GROUP}/{event}\n")
        self.events = {}
