"""unittest support: one bed per test, its output folder kept (and named) when the test fails.

A scenario file ends with `testcase.main()`; it takes --shell, --probe and --out, re-runs
itself inside the bed's namespaces and runs its tests there. Without root it exits with
SKIP_STATUS after saying why."""
import argparse
import json
import os
import shutil
import sys
import unittest

from . import namespace, procs
from .bed import Bed

SKIP_STATUS = 77

# Library caches that live as long as the process are not the shell's leaks; the tally of
# suppressions would follow the shell's own standard error, which scenarios read.
os.environ.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lsan.supp") + ":print_suppressions=0")
# The application's version, as the build takes it: from the manifest.
with open(os.path.join(os.path.dirname(__file__), "..", "..", "..", "manifest", "manifest.json"), encoding="utf-8") as _manifest:
    VERSION = json.load(_manifest)["version"]
USER_AGENT = f"Mozilla/5.0 VeltoDesktop/{VERSION} (Casement; macOS)"
SERVICE = "https://velto.test"
START_PATH = "/en/login"


class Options:
    shell = None
    probe = None
    package_config = None
    out = None
    keep = False
    namespace = None


# Page script: report(name, promise) posts how a bridge call settled as a "call" report, and
# resolves once the report is posted, so reports chained one after another arrive in call order.
REPORT_CALL_SCRIPT = """function report(name, promise) {
  return promise.then(function (value) { return bedReport({kind: "call", name: name, ok: true, value: value}); },
                      function (error) { return bedReport({kind: "call", name: name, ok: false, value: error}); });
}
"""


def is_load(path):
    """Matches a built-in page's load report for `path` (path and query of the page)."""
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "load" and \
            data.get("url", "").split("://", 1)[-1].partition("/")[2] == path.lstrip("/")
    return match


def is_report(kind, **fields):
    """Matches a page report (bedReport) of this kind whose data has these fields."""
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == kind and \
            all(data.get(key) == value for key, value in fields.items())
    return match


class BedTestCase(unittest.TestCase):
    """A test that runs the shell on a bed of its own (a Wayland session's when the class
    sets `wayland`)."""

    wayland = False

    def start_bed(self, shell=None, args=(), pages=None, wait_for_window=True, services=()):
        """Starts a bed (and the shell in it, unless shell=False); stopped when the test ends.

        `pages`: a folder, or a {path: text} dict written to a folder, served at those paths.
        `services`: arguments for the desktop services' stand-in (see Bed)."""
        out = os.path.join(Options.out, self.id().split(".", 1)[-1])
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        self._bed_out = out
        if isinstance(pages, dict):
            folder = os.path.join(out, "pages")
            for rel, text in pages.items():
                path = os.path.join(folder, rel.lstrip("/"))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            pages = folder
        bed = Bed(Options.namespace, out, pages=pages, services=services, wayland=self.wayland)
        self.addCleanup(bed.stop)
        bed.start()
        if shell is not False:
            shell = shell or Options.shell
            if not shell:
                self.skipTest("no shell binary given (--shell)")
            bed.start_shell(shell, args)
            if wait_for_window:
                bed.driver.wait_for_window()
        return bed

    def probe(self):
        if not Options.probe:
            self.skipTest("no probe binary given (--probe)")
        return Options.probe

    def run(self, result=None):
        result = result or self.defaultTestResult()
        bad_before = len(result.failures) + len(result.errors)
        self._bed_out = None
        super().run(result)
        if self._bed_out:
            if len(result.failures) + len(result.errors) > bad_before:
                print(f"\n{self.id()}: bed output kept for diagnosis in {self._bed_out}",
                      file=sys.stderr, flush=True)
            elif not Options.keep:
                shutil.rmtree(self._bed_out, ignore_errors=True)
        return result


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--shell")
    parser.add_argument("--probe")
    parser.add_argument("--out")
    parser.add_argument("--package-config", help="the CPack configuration of the build under test")
    parser.add_argument("--keep", action="store_true", help="keep output folders of passing tests too")
    options, rest = parser.parse_known_args()
    for name in ("shell", "probe"):
        path = getattr(options, name)
        if path and not os.access(path, os.X_OK):
            print(f"error: --{name} {path} is not an executable file", file=sys.stderr)
            sys.exit(2)
    if os.geteuid() != 0:
        print("SKIP: the end-to-end tests need root (private namespaces, mounts, ports 80 and 443)",
              file=sys.stderr)
        sys.exit(SKIP_STATUS)
    script = os.path.abspath(sys.argv[0])
    namespace.enter([script, *sys.argv[1:]])  # comes back only inside

    namespace.install_teardown_signals()
    Options.shell = options.shell and os.path.abspath(options.shell)
    Options.probe = options.probe and os.path.abspath(options.probe)
    Options.package_config = options.package_config and os.path.abspath(options.package_config)
    Options.out = os.path.abspath(options.out or os.environ.get("VELTO_E2E_OUT") or "e2e-out")
    Options.keep = options.keep or os.environ.get("VELTO_E2E_KEEP") == "1"
    Options.namespace = namespace.prepare()
    try:
        program = unittest.main(argv=[script, *rest], exit=False, verbosity=2)
        status = 0 if program.result.wasSuccessful() else 1
    except KeyboardInterrupt:
        print(f"\ninterrupted; the output of the test that ran is kept in {Options.out}",
              file=sys.stderr, flush=True)
        status = 130
    finally:
        procs.reap_namespace()
        Options.namespace.close()
    sys.exit(status)
