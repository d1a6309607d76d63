#!/usr/bin/env python3
"""Writes the pictures of the demo's configuration screen (RGBA), made from nothing:

- bg_2dconf.png: the 1024 x 800 panel with the row labels and a groove under every
  slider; bg_base_left.png and bg_base_right.png: the side panels beside it;
- checkBtn2.png: the check box strip (disabled box, box, hover box, check mark);
- slide_switch.png and slide_switch2.png: the knobs of the long and the short sliders;
- btn_sep2_btlconf_back.png: the back button, slide_btn_sep2_left.png and
  slide_btn_sep2_right.png: the arrow buttons, each a "_sep2" strip of two frames
  (inactive, active);
- winBtn00.png: the key help's OK button, a five-frame strip without a label (the
  window types "OK" over it).

The label positions follow the places where the engine puts the screen's controls:
design pixels from the screen centre, the panel centred.

usage: make_config_screen.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_buttons import FRAMES, GLYPHS, frame_pixels, write_png  # noqa: E402

# The block font of the buttons, with the digits and the letters the labels need besides.
FONT = dict(GLYPHS)
FONT.update({
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["01110", "10000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00001", "01110"],
    " ": ["00000"] * 7,
})

PANEL = (0x14, 0x1C, 0x3A, 0xFF)
GROOVE = (0x06, 0x0A, 0x18, 0xFF)
INK = (0xF0, 0xF0, 0xF0, 0xFF)
DIM_INK = (0xA8, 0xB8, 0xE0, 0xFF)
KNOB = (0xF2, 0xA0, 0x5A, 0xFF)
KNOB_EDGE = (0xFF, 0xFF, 0xFF, 0xFF)


def canvas(w, h, colour):
    return [[colour] * w for _ in range(h)]


def fill(px, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(px), y1)):
        row = px[y]
        for x in range(max(0, x0), min(len(row), x1)):
            row[x] = colour


def text(px, x, y, label, colour, scale=2):
    """The label with its left edge at x and its vertical middle at y."""
    top = y - 7 * scale // 2
    for i, ch in enumerate(label):
        for gy, row in enumerate(FONT[ch]):
            for gx, bit in enumerate(row):
                if bit == "1":
                    fill(px, x + (i * 6 + gx) * scale, top + gy * scale, x + (i * 6 + gx + 1) * scale,
                         top + (gy + 1) * scale, colour)


def text_width(label, scale=2):
    return len(label) * 6 * scale - scale


# The panel: 1024 x 800, centred, so a design point (x, y) is pixel (x + 512, y + 400).
def panel():
    w, h = 1024, 800
    px = canvas(w, h, PANEL)
    fill(px, 0, 0, w, 3, DIM_INK)
    fill(px, 0, h - 3, w, h, DIM_INK)
    at = lambda x, y: (x + 512, y + 400)  # noqa: E731
    title = "CONFIG"
    tx, ty = at(0, -320)
    text(px, tx - text_width(title, 4) // 2, ty, title, INK, 4)
    rows = (
        (-245, "SCREEN"), (-202, "MESSAGE SPEED"), (-158, "SKIP READ ONLY"), (-114, "AUTO SPEED"),
        (-70, "SKIP VOICE"), (-26, "SHAKE"), (18, "MUSIC"), (62, "EFFECTS"), (106, "VOICES"),
    )
    for y, label in rows:
        text(px, *at(-460, y), label, INK)
    # The choices beside each check box (boxes at x 32 and 288, 38 wide).
    for y, on, off in ((-245, "FULL", "WINDOW"), (-158, "ON", "OFF"), (-70, "ON", "OFF"), (-26, "ON", "OFF")):
        text(px, *at(60, y), on, DIM_INK)
        text(px, *at(316, y), off, DIM_INK)
    # Grooves under the tracks: long sliders at x 238 (348 wide), voices 88 wide.
    for y in (-202, -114, 18, 62):
        x, yy = at(238, y)
        fill(px, x - 174, yy - 4, x + 174, yy + 4, GROOVE)
    channels = (0, 11, 1, 2, 3, 4, 6, 7, 10, 9, 8, 5)
    for k, c in enumerate(channels):
        sx, sy = (-207, 103, 415)[k % 3], (150, 194, 238, 282)[k // 3]
        x, yy = at(sx, sy)
        fill(px, x - 44, yy - 3, x + 44, yy + 3, GROOVE)
        label = "V" + str(c)
        lx, ly = at(sx - 54 - 20 - text_width(label), sy)
        text(px, lx, ly, label, DIM_INK)
    return px, w, h


def side(mirror):
    w, h = 128, 800
    px = canvas(w, h, (0x0C, 0x12, 0x28, 0xF8))
    # A band of diagonal stripes along the edge that faces the panel.
    for y in range(h):
        for x in range(w):
            near = w - 1 - x if not mirror else x
            if near < 24 and (x + y) // 8 % 2 == 0:
                px[y][x] = (0x2A, 0x5A, 0xA8, 0xFF)
    return px, w, h


def check_strip():
    fw = fh = 38
    boxes = (
        ((0x50, 0x50, 0x58, 0xFF), (0x30, 0x30, 0x34, 0xFF)),  # disabled
        ((0xF0, 0xF0, 0xF0, 0xFF), (0x08, 0x10, 0x24, 0xFF)),  # normal
        ((0xFF, 0xE0, 0x90, 0xFF), (0x2A, 0x5A, 0xA8, 0xFF)),  # hover
    )
    frames = []
    for border, inside in boxes:
        f = canvas(fw, fh, border)
        fill(f, 3, 3, fw - 3, fh - 3, inside)
        frames.append(f)
    mark = canvas(fw, fh, (0, 0, 0, 0))
    fill(mark, 9, 9, fw - 9, fh - 9, (0x60, 0xE0, 0x70, 0xFF))  # the mark: a green square
    frames.append(mark)
    return [sum((f[y] for f in frames), []) for y in range(fh)], fw * 4, fh


def knob(w, h):
    px = canvas(w, h, KNOB_EDGE)
    fill(px, 2, 2, w - 2, h - 2, KNOB)
    return px, w, h


def two_frames(label, fw, fh, scale):
    """Inactive and active frames of a "_sep2" strip."""
    normal = frame_pixels(label, *FRAMES[1], FW=fw, FH=fh, scale=scale)
    active = frame_pixels(label, *FRAMES[2], FW=fw, FH=fh, scale=scale)
    return [normal[y] + active[y] for y in range(fh)], fw * 2, fh


def blank_button():
    fw, fh = 100, 30
    frames = [frame_pixels("", *f, FW=fw, FH=fh, scale=1) for f in FRAMES]
    return [sum((f[y] for f in frames), []) for y in range(fh)], fw * len(FRAMES), fh


def main():
    out = sys.argv[1]
    pictures = {
        "bg_2dconf.png": panel(),
        "bg_base_left.png": side(False),
        "bg_base_right.png": side(True),
        "checkBtn2.png": check_strip(),
        "slide_switch.png": knob(36, 32),
        "slide_switch2.png": knob(18, 32),
        "btn_sep2_btlconf_back.png": two_frames("BACK", 72, 28, 2),
        "slide_btn_sep2_left.png": two_frames("<", 38, 32, 3),
        "slide_btn_sep2_right.png": two_frames("}", 38, 32, 3),
        "winBtn00.png": blank_button(),
    }
    for name, (px, w, h) in pictures.items():
        write_png(os.path.join(out, name), px, w, h)


if __name__ == "__main__":
    main()
