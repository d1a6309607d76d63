#!/usr/bin/env python3
"""Writes the battle's cut-in pictures cut_C_P.png and the cut-in script SpecialCutin.evt.

C is the character: 0 the hero, 99 the hero as the female lead, 1 to 10 the party
members. P is the part the picture plays: 1 the hero of a one-partner special (or the
user of a strong skill), 2 the partner of a one-partner special, 3 any participant of a
two-partner special. Each picture is a slanted banner in the character's colour with its
number in a block font (RGBA, 512 x 160), made from nothing; the same run writes the same
bytes.

usage: make_cutins.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_buttons import write_png  # noqa: E402
from make_config_screen import FONT  # noqa: E402

W, H = 512, 160

CHARACTERS = [0, 99] + list(range(1, 11))
PARTS = [1, 2, 3]


def colour_of(character):
    # A hue per character, spread round the wheel; the lead's two looks differ.
    h = (character * 37) % 360 if character != 99 else 330
    c = 200
    x = c * (1 - abs((h / 60.0) % 2 - 1))
    r, g, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][int(h // 60) % 6]
    return int(r) + 40, int(g) + 40, int(b) + 40


def pixels(character, part):
    r, g, b = colour_of(character)
    text = str(character)
    scale = 12
    tw = len(text) * 6 * scale - scale
    tx, ty = W - tw - 40, (H - 7 * scale) // 2
    rows = []
    for y in range(H):
        row = []
        # The band leans by the part, so the pictures of one special differ at a glance.
        lean = (H - y) * part // 3
        for x in range(W):
            inside = lean <= x < W - 40 + lean // 2
            a = 0
            px = (r, g, b)
            if inside:
                a = 230
                shade = 0.6 + 0.4 * x / W
                px = (int(r * shade), int(g * shade), int(b * shade))
                if y < 6 or y >= H - 6:
                    px, a = (255, 255, 255), 255
            cx, cy = x - tx, y - ty
            if 0 <= cy < 7 * scale and 0 <= cx < tw:
                ch, col = divmod(cx, 6 * scale)
                col //= scale
                if col < 5 and FONT[text[ch]][cy // scale][col] == "1":
                    px, a = (255, 255, 255), 255
            row.append((px[0], px[1], px[2], a))
        rows.append(row)
    return rows


# The cut-in script. The scene puts the number of participants into fast int 0, the acting
# character into fast int 1 and the pictures into fast texts 0 to 2 (empty for none); the
# script shows them one under the other, takes them away again and hands the acting unit
# back to the battle with "END_CUTIN". Each line runs on its own, so no line opens a block.
SCRIPT = """-- A special's or a strong skill's cut-in: the participants' pictures slide in one under
-- the other, stay a moment and go; then the acting unit takes its turn.
*start
if ScGetFastStrVar(0) ~= "" then ScSetPlainChara(0, ScGetFastStrVar(0), -200, -170, 150) end
if ScGetFastStrVar(1) ~= "" then ScSetPlainChara(1, ScGetFastStrVar(1), 40, 0, 150) end
if ScGetFastStrVar(2) ~= "" then ScSetPlainChara(2, ScGetFastStrVar(2), 280, 170, 150) end
ScWait(900)
ScDelPlainChara(0, 150)
ScDelPlainChara(1, 150)
ScDelPlainChara(2, 150)
ScWait(150)
ScSendMessage("END_CUTIN")
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for c in CHARACTERS:
        for p in PARTS:
            write_png(os.path.join(out, "cut_%d_%d.png" % (c, p)), pixels(c, p), W, H)
    with open(os.path.join(out, "SpecialCutin.evt"), "wb") as f:
        f.write(SCRIPT.encode("cp932"))


if __name__ == "__main__":
    main()
