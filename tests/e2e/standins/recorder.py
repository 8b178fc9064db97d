#!/usr/bin/python3
"""The bed's default handler for http, https, mailto and tel: records what it was asked to open.

Usage: recorder.py LOG URL...   (the .desktop entry passes one URL, %u)"""
import sys

import record


def main(argv):
    if len(argv) < 2:
        print("usage: recorder.py LOG URL...", file=sys.stderr)
        return 2
    log, urls = argv[1], argv[2:]
    record.append(log, {"url": urls[0] if urls else None, "argv": urls})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
