#!/usr/bin/env python3
"""Writes the demo's date-and-place plates, made from nothing: the frame
win_dateplace.png (a dark panel with a light rim, 240 x 180), the month pictures
pd_month_1.png .. pd_month_12.png (the month and a slash), the day pictures
pd_date_1.png .. pd_date_31.png, the place pictures pd_place_0.png .. pd_place_21.png
("PLACE" and the number) and pd_place_NULL.png (three dashes, for a place without a
plate). All RGBA; the engine shows them over the corner of the adventure.

usage: make_calendar.py OUTPUT_FOLDER
"""
import os
import sys

from make_buttons import write_png
from make_config_screen import FONT as CONFIG_FONT

# The config screen's block font (the buttons' letters and the digits), with the slash
# and the dash of the plates.
FONT = dict(CONFIG_FONT)
FONT.update({
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
})


def label(text, w, h, scale, ink):
    px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    tw = (len(text) * 6 - 1) * scale
    x0, y0 = (w - tw) // 2, (h - 7 * scale) // 2
    for i, ch in enumerate(text):
        for gy, row in enumerate(FONT[ch]):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x, y = x0 + (i * 6 + gx) * scale + dx, y0 + gy * scale + dy
                        if 0 <= x < w and 0 <= y < h:
                            px[y][x] = ink
    return px


def frame(w, h):
    px = []
    for y in range(h):
        row = []
        for x in range(w):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            row.append((230, 220, 190, 255) if edge < 4 else (30, 34, 60, 220))
        px.append(row)
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "win_dateplace.png"), frame(240, 180), 240, 180)
    for m in range(1, 13):
        write_png(os.path.join(out, "pd_month_%d.png" % m), label("%d/" % m, 96, 40, 4, (250, 230, 160, 255)), 96, 40)
    for d in range(1, 32):
        write_png(os.path.join(out, "pd_date_%d.png" % d), label("%d" % d, 96, 56, 6, (255, 255, 255, 255)), 96, 56)
    for p in range(0, 22):
        write_png(os.path.join(out, "pd_place_%d.png" % p), label("PLACE %d" % p, 200, 36, 3, (170, 220, 255, 255)), 200,
                  36)
    write_png(os.path.join(out, "pd_place_NULL.png"), label("---", 200, 36, 3, (170, 220, 255, 255)), 200, 36)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
