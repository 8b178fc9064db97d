"""What /proc says about a process tree and about the machine: memory, open files, threads, CPU time,
wake-ups, load."""
import os

TICK = os.sysconf("SC_CLK_TCK")


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


def _stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name (field 3 onwards), or None."""
    text = _read(f"/proc/{pid}/stat")
    if text is None:
        return None
    return text[text.rindex(")") + 2:].split()


def pids():
    return [int(p) for p in os.listdir("/proc") if p.isdigit()]


def tree(root):
    """`root` and every process below it."""
    children = {}
    for pid in pids():
        fields = _stat_fields(pid)
        if fields:
            children.setdefault(int(fields[1]), []).append(pid)
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, ()))
    return out


def name(pid):
    return (_read(f"/proc/{pid}/comm") or "?").strip()


def thread_name(pid, tid):
    return (_read(f"/proc/{pid}/task/{tid}/comm") or "?").strip()


def memory_kib(pid_list):
    """PSS, RSS and private memory (clean + dirty) summed over the processes, in KiB."""
    total = {"pss": 0, "rss": 0, "private": 0}
    for pid in pid_list:
        text = _read(f"/proc/{pid}/smaps_rollup")
        if not text:
            continue
        values = {}
        for line in text.splitlines()[1:]:
            key, _, rest = line.partition(":")
            parts = rest.split()
            if parts and parts[0].isdigit():
                values[key] = int(parts[0])
        total["pss"] += values.get("Pss", 0)
        total["rss"] += values.get("Rss", 0)
        total["private"] += values.get("Private_Clean", 0) + values.get("Private_Dirty", 0)
    return total


def open_fds(pid):
    """The number of file descriptors the process has open (None once it is gone)."""
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None


def threads(pid):
    """The number of threads of the process (None once it is gone)."""
    for line in (_read(f"/proc/{pid}/status") or "").splitlines():
        if line.startswith("Threads:"):
            return int(line.split()[1])
    return None


def cpu_ticks(pid, children=False):
    """User + system time of a process in clock ticks (with its reaped children's if asked)."""
    fields = _stat_fields(pid)
    if not fields:
        return 0
    ticks = int(fields[11]) + int(fields[12])
    if children:
        ticks += int(fields[13]) + int(fields[14])
    return ticks


def cpu_by_pid(pid_list):
    return {pid: cpu_ticks(pid) for pid in pid_list}


def cpu_seconds_between(before, after):
    """CPU seconds the processes used between two cpu_by_pid samples (new processes in full)."""
    return sum(max(0, ticks - before.get(pid, 0)) for pid, ticks in after.items()) / TICK


def run_ns_by_thread(pid_list):
    """{(pid, tid): nanoseconds on a CPU} from each thread's schedstat: exact, where the
    user and system times of /proc/<pid>/stat count whole clock ticks."""
    out = {}
    for pid in pid_list:
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except FileNotFoundError:
            continue
        for tid in tids:
            text = _read(f"/proc/{pid}/task/{tid}/schedstat")
            if text:
                out[(pid, int(tid))] = int(text.split()[0])
    return out


def run_seconds_between(before, after, pid=None):
    """CPU seconds between two run_ns_by_thread samples (new threads in full), of one
    process or of all."""
    return sum(max(0, ns - before.get(key, 0)) for key, ns in after.items()
               if pid is None or key[0] == pid) / 1e9


def switches_by_thread(pid):
    """{thread id: (name, voluntary + involuntary context switches)} of one process."""
    out = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return out
    for tid in tids:
        text = _read(f"/proc/{pid}/task/{tid}/status")
        if not text:
            continue
        count = 0
        for line in text.splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                count += int(line.split()[1])
        out[int(tid)] = ((_read(f"/proc/{pid}/task/{tid}/comm") or "?").strip(), count)
    return out


def wakeups_between(before, after):
    """{thread name: context switches} between two switches_by_thread samples."""
    out = {}
    for tid, (thread, count) in after.items():
        delta = count - before.get(tid, (thread, 0))[1]
        if delta:
            out[f"{thread}[{tid}]"] = delta
    return out


def machine_busy_ticks():
    """Non-idle CPU time of the whole machine (all namespaces), in clock ticks."""
    fields = _read("/proc/stat").splitlines()[0].split()[1:]
    user, nice, system, idle, iowait, irq, softirq, steal = (int(v) for v in fields[:8])
    return user + nice + system + irq + softirq + steal


def own_ticks():
    """CPU time of every process visible here (the run's namespace), reaped children included."""
    return sum(cpu_ticks(pid, children=True) for pid in pids())


def loadavg():
    return float(_read("/proc/loadavg").split()[0])


class MachineLoad:
    """The machine's CPU time outside this namespace over an interval, and its load average."""

    def __init__(self):
        self.busy = machine_busy_ticks()
        self.own = own_ticks()
        self.load_start = loadavg()

    def finish(self, seconds):
        other = (machine_busy_ticks() - self.busy) - (own_ticks() - self.own)
        return {"other_cpu_s": round(max(0, other) / TICK, 2),
                "other_cores": round(max(0, other) / TICK / max(seconds, 1e-3), 2),
                "loadavg": [self.load_start, loadavg()]}
