#!/usr/bin/env python3
"""Draws the application artwork and writes the bundle icons and the tray icon.

The artwork: a dark square with rounded, transparent corners; centred on it a
smaller teal square whose top-right corner is folded over; across the middle of
the teal square a short pale bar with rounded ends. Every shape is drawn from
its signed distance, which gives anti-aliased edges at any size.

Usage: draw-icons.py [OUTPUT_DIR]   (default: manifest/icons beside this tool)
       draw-icons.py --theme DIR NAME SIZE...
                      writes DIR/<SIZE>x<SIZE>/apps/NAME.png for each size (the
                      build draws the theme sizes that the bundle icons lack)

Only the standard library is used; the output is the same bytes on every run.
"""

import math
import os
import struct
import sys
import zlib

DARK = (0x14, 0x20, 0x1C)
TEAL = (0x0F, 0x76, 0x6E)
FOLD = (0x2D, 0xD4, 0xBF)
BAR = (0xCF, 0xE7, 0xE4)

# Proportions of the artwork, as fractions of the icon's side.
OUTER_RADIUS = 0.225
INNER_HALF = 0.30        # the teal square spans 0.20 .. 0.80
INNER_RADIUS = 0.10
FOLD_SIZE = 0.17         # legs of the folded-over corner
BAR_HALF_WIDTH = 0.17
BAR_HALF_HEIGHT = 0.04


def rounded_box_distance(px, py, cx, cy, half_w, half_h, radius):
    """Signed distance from (px, py) to a rounded box; negative inside."""
    qx = abs(px - cx) - half_w + radius
    qy = abs(py - cy) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def coverage(distance):
    """Share of a pixel covered by a shape whose edge is `distance` pixels away."""
    return min(max(0.5 - distance, 0.0), 1.0)


def over(dst, colour, alpha):
    """Composites `colour` with `alpha` over the straight-alpha pixel `dst`."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    keep = a * (1.0 - alpha)
    return (
        (colour[0] * alpha + r * keep) / out_a,
        (colour[1] * alpha + g * keep) / out_a,
        (colour[2] * alpha + b * keep) / out_a,
        out_a,
    )


def draw(size):
    """Renders the artwork at size x size; returns rows of RGBA bytes."""
    s = float(size)
    centre = s / 2.0
    inner_half = INNER_HALF * s
    left, top = centre - inner_half, centre - inner_half
    right = centre + inner_half
    fold = FOLD_SIZE * s
    # The fold line runs from (right - fold, top) to (right, top + fold): on it
    # x - y is constant, and the cut-off corner lies where x - y is larger.
    fold_line = (right - fold) - top
    root2 = math.sqrt(2.0)

    rows = []
    for j in range(size):
        y = j + 0.5
        row = bytearray()
        for i in range(size):
            x = i + 0.5
            pixel = (0.0, 0.0, 0.0, 0.0)

            outer = coverage(rounded_box_distance(x, y, centre, centre, centre, centre, OUTER_RADIUS * s))
            pixel = over(pixel, DARK, outer)

            beyond_fold = ((x - y) - fold_line) / root2
            teal = coverage(rounded_box_distance(x, y, centre, centre, inner_half, inner_half, INNER_RADIUS * s))
            teal *= coverage(beyond_fold)
            pixel = over(pixel, TEAL, teal)

            # The flap: the triangle below and left of the fold line, with its
            # right angle at (right - fold, top + fold).
            flap = coverage(beyond_fold) * coverage((right - fold) - x) * coverage(y - (top + fold))
            pixel = over(pixel, FOLD, flap)

            bar_radius = BAR_HALF_HEIGHT * s
            bar = coverage(rounded_box_distance(x, y, centre, centre, BAR_HALF_WIDTH * s, bar_radius, bar_radius))
            pixel = over(pixel, BAR, bar)

            r, g, b, a = pixel
            row += bytes((round(r), round(g), round(b), round(a * 255.0)))
        rows.append(bytes(row))
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prior):
    """Applies PNG filter `kind` to one row of 4-byte pixels."""
    out = bytearray(len(row))
    for i, value in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up = prior[i]
        upper_left = prior[i - 4] if i >= 4 else 0
        if kind == 0:
            predicted = 0
        elif kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) // 2
        else:
            predicted = paeth(left, up, upper_left)
        out[i] = (value - predicted) & 0xFF
    return out


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(rows):
    """An 8-bit RGBA, non-interlaced PNG with exactly one IHDR, IDAT and IEND."""
    height = len(rows)
    width = len(rows[0]) // 4
    raw = bytearray()
    prior = bytes(len(rows[0]))
    for row in rows:
        # The filter whose output has the smallest sum of magnitudes usually
        # compresses best.
        kind, best = min(
            ((kind, filter_row(kind, row, prior)) for kind in range(5)),
            key=lambda candidate: sum(v if v < 128 else 256 - v for v in candidate[1]),
        )
        raw.append(kind)
        raw += best
        prior = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )


def encode_icns(pngs):
    """An icns container of PNG entries; `pngs` maps the icns type to PNG bytes."""
    body = b"".join(struct.pack(">4sI", kind, len(data) + 8) + data for kind, data in pngs)
    return struct.pack(">4sI", b"icns", len(body) + 8) + body


def encode_ico(pngs):
    """An ico container of PNG entries; `pngs` lists (size, PNG bytes)."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries = b""
    for size, data in pngs:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in pngs)


def write_theme_icons(out_dir, name, sizes):
    for size in sizes:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{name}.png"), "wb") as f:
            f.write(encode_png(draw(size)))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--theme":
        if len(sys.argv) < 5 or not all(s.isdigit() and int(s) > 0 for s in sys.argv[4:]):
            sys.exit("usage: draw-icons.py --theme DIR NAME SIZE...")
        write_theme_icons(sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4:]])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "manifest", "icons")
    out_dir = sys.argv[1] if len(sys.argv) > 1 else default_out
    os.makedirs(out_dir, exist_ok=True)

    png = {size: encode_png(draw(size)) for size in (16, 32, 48, 128, 256, 512)}
    files = {
        "32x32.png": png[32],
        "128x128.png": png[128],
        "128x128@2x.png": png[256],
        "icon.png": png[512],
        "tray-icon.png": png[512],
        "icon.icns": encode_icns([(b"ic07", png[128]), (b"ic08", png[256]), (b"ic09", png[512])]),
        "icon.ico": encode_ico([(16, png[16]), (32, png[32]), (48, png[48]), (256, png[256])]),
    }
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
