#!/usr/bin/env python3
"""Writes the demo's adventure background bg_town.png (1280 x 720 RGB), made from
nothing: an evening sky over a row of roofs with lit windows and a low sun.

usage: make_bg_town.py OUTPUT.png
"""
import math
import random
import struct
import sys
import zlib

W, H = 1280, 720
HORIZON = 470


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def main():
    rnd = random.Random(7)
    # Roof line: houses of random width and height, each with a few windows.
    houses = []
    x = -20
    while x < W:
        w = rnd.randint(90, 180)
        h = rnd.randint(90, 200)
        roof = rnd.randint(20, 50)
        houses.append((x, w, h, roof))
        x += w + rnd.randint(-10, 8)
    lit = set()
    for hx, hw, hh, _ in houses:
        for wy in range(H - hh + 30, H - 20, 42):
            for wx in range(hx + 16, hx + hw - 24, 38):
                if rnd.random() < 0.55:
                    lit.add((wx, wy))

    top, mid, low = (0x1B, 0x1F, 0x4A), (0x8A, 0x4A, 0x6E), (0xF2, 0xA0, 0x5A)
    sun = (930, HORIZON - 40, 46)
    rows = bytearray()
    for y in range(H):
        rows.append(0)
        if y < HORIZON * 0.6:
            sky = lerp(top, mid, y / (HORIZON * 0.6))
        else:
            sky = lerp(mid, low, min(1.0, (y - HORIZON * 0.6) / (HORIZON * 0.4)))
        line = [sky] * W
        for px in range(W):
            d = math.hypot(px - sun[0], y - sun[1])
            if d < sun[2]:
                line[px] = (0xFF, 0xE8, 0xB0)
            elif d < sun[2] * 2.2:
                t = (d - sun[2]) / (sun[2] * 1.2)
                line[px] = lerp((0xFF, 0xD0, 0x90), line[px], t)
        for hx, hw, hh, roof in houses:
            base = H - hh
            for px in range(max(0, hx), min(W, hx + hw)):
                # A pitched roof above the wall.
                c = abs(px - (hx + hw / 2)) / (hw / 2)
                if y >= base - roof * (1 - c):
                    line[px] = (0x2A, 0x22, 0x30) if y >= base else (0x3A, 0x24, 0x2C)
        for wx, wy in lit:
            if wy <= y < wy + 22:
                for px in range(max(0, wx), min(W, wx + 16)):
                    line[px] = (0xFF, 0xD8, 0x7A)
        for c in line:
            rows += bytes(c)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
