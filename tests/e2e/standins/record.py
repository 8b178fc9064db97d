"""Appends one JSON object as a line; small lines from several processes never interleave."""
import json
import os
import time


def append(path, record):
    record = {"time": round(time.time(), 3), **record}
    line = (json.dumps(record, ensure_ascii=False, sort_keys=False) + "\n").encode()
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    try:
        os.write(fd, line)
    finally:
        os.close(fd)
