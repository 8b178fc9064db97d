"""Waiting for things the bed can observe, always with a time-out."""
import json
import os
import time

POLL_SECONDS = 0.05


class WaitTimeout(AssertionError):
    """Raised when an awaited event did not happen in time (a test failure, not an error)."""


def wait_until(condition, timeout, what):
    """Polls `condition` until it returns something truthy; returns that value.

    Raises WaitTimeout naming `what` when `timeout` seconds pass first."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(POLL_SECONDS)


def read_jsonl(path):
    """All complete records of a JSON-lines file; a missing file has none."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    records = []
    for line in text.splitlines(keepends=True):
        if not line.endswith("\n"):
            break  # a line still being written
        line = line.strip()
        if line:
            records.append(json.loads(line))
    return records


class JsonLines:
    """One JSON-lines file of the output folder, read as it grows."""

    def __init__(self, path):
        self.path = path

    def all(self, predicate=None):
        return [r for r in read_jsonl(self.path) if predicate is None or predicate(r)]

    def count(self, predicate=None):
        return len(self.all(predicate))

    def wait_for(self, predicate, timeout=20, what=None, after=0):
        """Waits for a record matching `predicate` among records `after` onwards; returns it."""
        def find():
            for record in read_jsonl(self.path)[after:]:
                if predicate(record):
                    return record
            return None
        return wait_until(find, timeout, what or f"a matching record in {os.path.basename(self.path)}")

    def wait_for_new(self, predicate=lambda r: True, timeout=20, what=None):
        """Like wait_for, but only records written after this call count."""
        return self.wait_for(predicate, timeout, what, after=self.count())
