#!/usr/bin/env python3
"""Writes the small pictures a game folder needs at start-up, made from nothing:
white.bmp (16 x 16, 24-bit, white), NowLoad.png (256 x 32, a blue bar with a lighter
band) and NowLoadCur.png (64 x 64, a white ring on transparency).

usage: make_pictures.py FOLDER
"""
import math
import os
import struct
import sys
import zlib


def write_bmp(path, width, height, pixel):
    row = bytearray()
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * ((4 - len(row) % 4) % 4)
        rows.append(bytes(row))
    data = b"".join(reversed(rows))  # bottom-up
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def loading_bar(x, y):
    band = 10 <= y < 22
    return (90, 150, 255, 255) if band else (30, 60, 140, 255)


def loading_cursor(x, y):
    d = math.hypot(x - 31.5, y - 31.5)
    on = 20 <= d <= 30
    return (255, 255, 255, 255) if on else (0, 0, 0, 0)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "white.bmp"), 16, 16, lambda x, y: (255, 255, 255))
    write_png(os.path.join(folder, "NowLoad.png"), 256, 32, loading_bar)
    write_png(os.path.join(folder, "NowLoadCur.png"), 64, 64, loading_cursor)
    return 0


if __name__ == "__main__":
    sys.exit(main())
