#!/usr/bin/python3
"""A shell whose context cannot be built exits with status 101 after one line on stderr.

Needs no bed: the failure comes before any window, bus or network is used."""
import argparse
import os
import subprocess
import sys
import tempfile
import unittest

PROBE = None


class FailContext(unittest.TestCase):
    def test_exits_101_with_one_line_on_stderr(self):
        with tempfile.TemporaryDirectory() as home:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                   **{k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}}
            result = subprocess.run([PROBE, "--fail-context"], env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(101, result.returncode, result.stderr)
        self.assertEqual(1, len(result.stderr.splitlines()), result.stderr)
        self.assertEqual("", result.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--probe", required=True)
    options, rest = parser.parse_known_args()
    PROBE = os.path.abspath(options.probe)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
