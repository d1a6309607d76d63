#!/usr/bin/env python3
"""Writes the demo's message-window frame picture win_h.png (64 x 64 RGBA), made from
nothing: a navy translucent panel with a light rim and rounded corners. The window
stretches its middle rows and columns (24..39 of 63), so every pixel depends only on its
distance from the picture's edge and the stretched parts stay uniform.

usage: make_win_h.py OUTPUT.png
"""
import math
import struct
import sys
import zlib

SIZE = 64
RADIUS = 12.0


def edge_distance(x, y):
    dx = min(x, SIZE - 1 - x) + 0.5
    dy = min(y, SIZE - 1 - y) + 0.5
    if dx < RADIUS and dy < RADIUS:
        return RADIUS - math.hypot(RADIUS - dx, RADIUS - dy)
    return min(dx, dy)


def colour(d):
    # (distance from, r, g, b, a), outermost first
    bands = [(0.0, 0x18, 0x20, 0x38, 0xFF), (2.0, 0xE8, 0xDC, 0xB0, 0xFF), (4.0, 0x18, 0x20, 0x38, 0xFF),
             (6.0, 0x10, 0x22, 0x48, 0xD8)]
    if d < 0:
        return (0, 0, 0, 0)
    out = bands[0][1:]
    for start, r, g, b, a in bands:
        if d >= start:
            out = (r, g, b, a)
    if d < 1.0:  # soft outer edge
        r, g, b, a = out
        out = (r, g, b, int(a * d))
    return out


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)
        for x in range(SIZE):
            rows += bytes(colour(edge_distance(x, y)))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
