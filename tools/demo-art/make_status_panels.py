#!/usr/bin/env python3
"""Writes the battle's status panel pictures, made from nothing (RGBA):
status_00.png .. status_10.png and status_99.png (a party panel, 128 x 256: the portrait in
the top 152 rows, the bars' back and the two bar colours below it, the skill strips of the
three panels at rows 192..224), status_special.png (the special panel, 128 x 64: its frame,
the gauge's colour and the two charge lamps), but_status.png (the seven ailment overlays,
84 x 80 cells), but_status2.png (the held overlay), and the panels' buttons
btn_sep3_skill1..3.png, btn_sep1_skill1..3.png, btn_sep2_selAct.png,
btn_sep3_specialGo.png and btn_sep1_specialGo.png (a strip of as many frames as the
"_sep" digit says). The digits the panels share with the HUD ("bat_num.png") are written by
make_battle_hud.py.

usage: make_status_panels.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_buttons import write_png as write_rows  # noqa: E402


# The portrait colour of each character number (0 the hero, 99 the heroine).
PORTRAITS = {0: (70, 110, 200), 1: (200, 80, 80), 2: (80, 170, 90), 3: (200, 170, 60), 4: (150, 90, 190),
             5: (60, 170, 180), 6: (210, 120, 60), 7: (120, 120, 120), 8: (230, 130, 170), 9: (90, 90, 160),
             10: (160, 200, 90), 99: (220, 100, 160)}
STRIPS = [(200, 80, 80), (80, 170, 90), (80, 110, 210)]  # the three panels' skill strips


def canvas(w, h, c=(0, 0, 0, 0)):
    return [[c for _ in range(w)] for _ in range(h)]


def fill(px, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
            px[y][x] = c


def write_png(path, px):
    write_rows(path, px, len(px[0]), len(px))


def party_panel(colour):
    px = canvas(128, 256)
    r, g, b = colour
    # The portrait: a frame, a head and shoulders on the member's colour.
    fill(px, 0, 0, 128, 152, (r // 3, g // 3, b // 3, 200))
    fill(px, 4, 4, 124, 148, (r, g, b, 230))
    for y in range(30, 90):
        for x in range(34, 94):
            if (x - 64) ** 2 + (y - 60) ** 2 <= 28 ** 2:
                px[y][x] = (240, 220, 200, 255)
    fill(px, 24, 96, 104, 148, (r // 2, g // 2, b // 2, 255))
    # The bars' back, then the life and skill-point colours.
    fill(px, 0, 152, 96, 172, (30, 30, 40, 230))
    fill(px, 0, 176, 8, 182, (80, 220, 90, 255))
    fill(px, 16, 176, 24, 182, (90, 140, 240, 255))
    for i, (sr, sg, sb) in enumerate(STRIPS):
        fill(px, 24 * i, 192, 24 * i + 16, 224, (sr, sg, sb, 220))
        fill(px, 24 * i, 192, 24 * i + 4, 224, (sr // 2, sg // 2, sb // 2, 240))
        fill(px, 24 * i + 12, 192, 24 * i + 16, 224, (sr // 2, sg // 2, sb // 2, 240))
    return px


def special_panel():
    px = canvas(128, 64)
    fill(px, 0, 0, 32, 32, (60, 40, 90, 230))
    fill(px, 32, 0, 39, 32, (40, 30, 60, 230))
    fill(px, 48, 0, 106, 32, (60, 40, 90, 230))
    fill(px, 112, 6, 128, 26, (250, 170, 40, 255))  # the gauge
    fill(px, 0, 40, 56, 60, (90, 80, 60, 255))      # fewer than three charges
    fill(px, 56, 40, 112, 60, (255, 230, 90, 255))  # three or more
    return px


def ailments():
    px = canvas(256, 256)
    tints = [(240, 80, 40), (80, 160, 255), (120, 60, 160), (160, 160, 160), (60, 60, 60), (200, 200, 60),
             (80, 200, 200)]
    for a, (r, g, b) in enumerate(tints):
        x0, y0 = 84 * (a % 3), 80 * (a // 3)
        fill(px, x0 + 4, y0 + 4, x0 + 80, y0 + 76, (r, g, b, 110))
    return px


def button(frames, w, h, colour):
    px = canvas(w * frames, h)
    r, g, b = colour
    for f in range(frames):
        k = 0.6 + 0.2 * f
        c = (min(255, int(r * k)), min(255, int(g * k)), min(255, int(b * k)), 255)
        fill(px, f * w, 0, f * w + w, h, (20, 20, 30, 255))
        fill(px, f * w + 1, 1, f * w + w - 1, h - 1, c)
    return px


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for number, colour in PORTRAITS.items():
        write_png(os.path.join(out, "status_%02d.png" % number), party_panel(colour))
    write_png(os.path.join(out, "status_special.png"), special_panel())
    write_png(os.path.join(out, "but_status.png"), ailments())
    held = canvas(128, 128)
    fill(held, 0, 0, 128, 128, (200, 30, 30, 90))
    write_png(os.path.join(out, "but_status2.png"), held)
    for j, colour in enumerate(STRIPS):
        write_png(os.path.join(out, "btn_sep3_skill%d.png" % (j + 1)), button(3, 52, 24, colour))
        write_png(os.path.join(out, "btn_sep1_skill%d.png" % (j + 1)), button(1, 52, 24, (40, 40, 50)))
    write_png(os.path.join(out, "btn_sep2_selAct.png"), button(2, 50, 8, (230, 230, 230)))
    write_png(os.path.join(out, "btn_sep3_specialGo.png"), button(3, 48, 22, (250, 170, 40)))
    write_png(os.path.join(out, "btn_sep1_specialGo.png"), button(1, 48, 22, (40, 40, 50)))


if __name__ == "__main__":
    main()
