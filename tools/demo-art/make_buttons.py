#!/usr/bin/env python3
"""Writes the demo's title buttons btn_start.png, btn_exit.png, btn_config.png and
btn_help.png, the debug menu's btn_pictures.png (it opens the picture page), the message window's
mode toggles winBtnSkip.png and winBtnAuto.png (the engine knows a toggle by these
names) and the history's voice button soundBtn00.png, the debug menu's ways into the 3D scene
btn_3d.png (the demo battle map), btn_hard.png (the same map against a group the party
cannot hold) and btn_floor.png (a random floor), its way to the calendar
page btn_calendar.png, its way to the asset viewer btn_viewer.png, the system menu's
btn_menu.png, btn_save.png, btn_load.png, btn_back.png and its slot frame btn_slot.png
(RGBA), made from nothing. Each is a strip of five frames side by side, left to right: disabled, normal,
hover, pressed, clicked, the order in which a five-frame button picks its frame by its
state. The names hold no "_sep" digit, so the engine takes them as five frames.

usage: make_buttons.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

FW, FH = 240, 64  # one frame

# A 5 x 7 block font of the letters the labels need.
GLYPHS = {
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "<": ["00010", "00100", "01000", "10000", "01000", "00100", "00010"],
    # The right arrow (">" is the loudspeaker below).
    "}": ["01000", "00100", "00010", "00001", "00010", "00100", "01000"],
    # A loudspeaker, for the voice button.
    ">": ["00010", "00110", "11110", "11110", "11110", "00110", "00010"],
}

# Per state: panel colour, border colour, label colour, label offset (a pressed button
# sinks by two pixels).
FRAMES = [
    ((0x50, 0x50, 0x58), (0x70, 0x70, 0x78), (0x90, 0x90, 0x98), 0),  # disabled
    ((0x10, 0x22, 0x48), (0x8A, 0xA8, 0xE0), (0xF0, 0xF0, 0xF0), 0),  # normal
    ((0x2A, 0x5A, 0xA8), (0xFF, 0xE0, 0x90), (0xFF, 0xFF, 0xFF), 0),  # hover
    ((0x08, 0x14, 0x30), (0xFF, 0xC0, 0x60), (0xFF, 0xD8, 0x7A), 2),  # pressed
    ((0xF2, 0xA0, 0x5A), (0xFF, 0xFF, 0xFF), (0x1B, 0x1F, 0x4A), 2),  # clicked
]


def frame_pixels(label, panel, border, ink, sink, FW=FW, FH=FH, scale=5):
    px = [[(0, 0, 0, 0)] * FW for _ in range(FH)]
    for y in range(FH):
        for x in range(FW):
            # Rounded corners: the four corner squares of 6 pixels are cut diagonally.
            cx = min(x, FW - 1 - x)
            cy = min(y, FH - 1 - y)
            if cx + cy < min(6, FH // 5):
                continue
            edge = cx < max(2, FH // 16) or cy < max(2, FH // 16)
            px[y][x] = (*(border if edge else panel), 0xFF)
    w = len(label) * 6 * scale - scale
    x0 = (FW - w) // 2
    y0 = (FH - 7 * scale) // 2 + sink
    for i, ch in enumerate(label):
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        px[y0 + gy * scale + dy][x0 + (i * 6 + gx) * scale + dx] = (*ink, 0xFF)
    return px


def write_png(path, rows, w, h):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for c in row:
            raw += bytes(c)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def strip(label, fw=FW, fh=FH, scale=5):
    frames = [frame_pixels(label, *f, FW=fw, FH=fh, scale=scale) for f in FRAMES]
    return [sum((fr[y] for fr in frames), []) for y in range(fh)]


# name, label, one frame's width and height, the font's pixel size.
PICTURES = (
    ("btn_start.png", "START", FW, FH, 5),
    ("btn_exit.png", "EXIT", FW, FH, 5),
    ("btn_pictures.png", "PICTURES", FW, FH, 4),
    ("btn_3d.png", "3D", FW, FH, 5),
    ("btn_hard.png", "HARD", FW, FH, 5),
    ("btn_floor.png", "FLOOR", FW, FH, 5),
    ("btn_calendar.png", "CALENDAR", FW, FH, 4),
    ("btn_viewer.png", "VIEWER", FW, FH, 5),
    ("btn_config.png", "CONFIG", FW, FH, 5),
    ("btn_help.png", "HELP", FW, FH, 5),
    ("winBtnSkip.png", "SKIP", 96, 32, 3),
    ("winBtnAuto.png", "AUTO", 96, 32, 3),
    ("soundBtn00.png", ">", 32, 30, 3),
    # The system menu: its button beside the message window, its three entries, and the
    # slot of the save and load screens (its text is the slot's name and date).
    ("btn_menu.png", "MENU", 96, 32, 3),
    ("btn_save.png", "SAVE", FW, FH, 5),
    ("btn_load.png", "LOAD", FW, FH, 5),
    ("btn_back.png", "BACK", FW, FH, 5),
    ("btn_slot.png", "", 400, 110, 5),
)


def main():
    out = sys.argv[1]
    for name, label, fw, fh, scale in PICTURES:
        write_png(os.path.join(out, name), strip(label, fw, fh, scale), fw * len(FRAMES), fh)


if __name__ == "__main__":
    main()
