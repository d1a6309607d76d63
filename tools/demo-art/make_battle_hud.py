#!/usr/bin/env python3
"""Writes the demo battle's HUD and marker pictures and the two marker models, made from
nothing (RGBA PNG, text .x):

  bat_num.png        256 x 256 digits: the status panels' life digits 24 x 24 at
                     (24 d, 0) and skill-point digits at (24 d, 24); the HUD's digits
                     28 x 44, 0 to 8 side by side from (0, 48), 9 at (0, 92) and the colon
                     at (84, 92); the special panel's charge numbers 1 to 4, 64 x 48 at
                     (64 n - 64, 136). The corner texel (255, 255) stays clear: an empty
                     digit points at it.
  charaText.png      256 x 256 sheet of 32 x 32 cells; cell 0 is the unit cursor (a down
                     arrow), cells 1 to 3 the same in other colours
  moveCursor.png     64 x 64 the move order's ground cursor (green ring)
  moveCursor2.png    64 x 64 a waypoint (blue ring)
  moveCursor3.png    64 x 64 the ground cursor over a wall (red cross)
  moveLine.png       16 x 64 the line between two waypoints
  skillAreaCursor.png  64 x 64 the skill markers' ring, white: the blend factor colours it
  winSummonCount.png 256 x 32 the summon counter's window ("SUMMON")
  winLimitTime.png   128 x 32 the time limit's window ("TIME")
  cursor.x           a flat disc of radius 0.5 in the ground plane, textured with the
                     ring: the reach ring and the area marker scale it
  cursor_square.x    a flat quad 1 wide (x -0.5 .. 0.5) and 1 long (z 0 .. 1) from the
                     user: the projectile marker

usage: make_battle_hud.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_buttons import write_png  # noqa: E402
from make_config_screen import FONT  # noqa: E402
from make_models import HEADER, material, mesh_block  # noqa: E402

# The demo's 5 x 7 block font, with the clock's colon.
GLYPHS = dict(FONT)
GLYPHS[":"] = ["00000", "01100", "01100", "00000", "01100", "01100", "00000"]


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def set(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = rgba

    def fill(self, x0, y0, w, h, rgba):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, rgba)

    def text(self, label, x0, y0, cell_w, cell_h, ink, rim=None):
        """label in the block font, each glyph pixel cell_w x cell_h; rim: a one-pixel
        dark outline round the ink, so the digits read over any ground."""
        ink_px = set()
        for i, ch in enumerate(label):
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(row):
                    if bit != "1":
                        continue
                    for dy in range(cell_h):
                        for dx in range(cell_w):
                            ink_px.add((x0 + (i * 6 + gx) * cell_w + dx, y0 + gy * cell_h + dy))
        if rim:
            for (x, y) in ink_px:
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        if (x + dx, y + dy) not in ink_px:
                            self.set(x + dx, y + dy, rim)
        for (x, y) in ink_px:
            self.set(x, y, ink)

    def ring(self, cx, cy, r_in, r_out, rgb, soft=1.5):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = min(d - r_in, r_out - d) / soft
                if a > 0:
                    self.set(x, y, (*rgb, int(255 * min(a, 1.0) + 0.5)))

    def write(self, folder, name):
        write_png(os.path.join(folder, name), self.px, self.w, self.h)


WHITE = (255, 255, 255, 255)
RIM = (24, 24, 32, 255)


def bat_num():
    p = Picture(256, 256)
    for d in range(10):
        # Panel digits: 5 x 7 glyphs of 3 x 3 pixels in 24 x 24 cells.
        p.text(str(d), 24 * d + 5, 2, 3, 3, WHITE, RIM)
        p.text(str(d), 24 * d + 5, 26, 3, 3, (150, 200, 255, 255), RIM)
        # HUD digits: 4 x 5 pixel glyph cells in 28 x 44 cells.
        x, y = 28 * (d % 9), 48 + 44 * (d // 9)
        p.text(str(d), x + 4, y + 4, 4, 5, (255, 236, 170, 255), RIM)
    p.text(":", 84 + 4, 92 + 4, 4, 5, (255, 236, 170, 255), RIM)
    for n in range(1, 5):
        p.text(str(n), 64 * n - 64 + 14, 136 + 3, 6, 6, (255, 210, 120, 255), RIM)
    p.set(255, 255, (0, 0, 0, 0))
    return p


def chara_text():
    p = Picture(256, 256)
    colours = [(255, 230, 80), (120, 220, 255), (255, 120, 120), (160, 255, 140)]
    for k, rgb in enumerate(colours):
        x0 = 32 * k
        # A down arrow: a triangle over a short stem, with a dark rim.
        for y in range(32):
            for x in range(32):
                cx, cy = x + 0.5 - 16, y + 0.5
                inside = (4 <= cy <= 28 and abs(cx) <= (28 - cy) * 0.55) if cy >= 12 else (4 <= cy and abs(cx) <= 5)
                if inside:
                    p.set(x0 + x, y, (*rgb, 255))
        for y in range(32):
            for x in range(32):
                if p.px[y][x0 + x][3] == 0 and any(
                        0 <= x + dx < 32 and 0 <= y + dy < 32 and p.px[y + dy][x0 + x + dx][3] == 255 and
                        p.px[y + dy][x0 + x + dx][:3] == rgb for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    p.set(x0 + x, y, (*RIM[:3], 200))
    return p


def ring_picture(rgb, r_in=20, r_out=29):
    p = Picture(64, 64)
    p.ring(32, 32, r_in, r_out, rgb)
    return p


def cross_picture(rgb):
    p = Picture(64, 64)
    for y in range(64):
        for x in range(64):
            if min(abs(x - y), abs(x + y - 63)) <= 3 and 8 <= x <= 55:
                p.set(x, y, (*rgb, 230))
    p.ring(32, 32, 24, 29, rgb)
    return p


def move_line():
    p = Picture(16, 64)
    for y in range(64):
        for x in range(16):
            a = max(0.0, 1.0 - abs(x + 0.5 - 8) / 8)
            p.set(x, y, (120, 200, 255, int(230 * a + 0.5)))
    return p


def window(w, h, label):
    p = Picture(w, h)
    for y in range(h):
        for x in range(w):
            edge = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
            p.set(x, y, (200, 210, 240, 255) if edge else (16, 28, 60, 200))
    p.text(label, 8, (h - 14) // 2, 2, 2, (230, 235, 255, 255))
    return p


def disc_model():
    sides = 32
    verts = [(0.0, 0.0, 0.0)] + [(0.5 * math.cos(2 * math.pi * s / sides), 0.0, 0.5 * math.sin(2 * math.pi * s / sides))
                                 for s in range(sides)]
    faces = [(0, 1 + (s + 1) % sides, 1 + s) for s in range(sides)]
    uvs = [(0.5, 0.5)] + [(0.5 + v[0], 0.5 - v[2]) for v in verts[1:]]
    return flat_model("Cursor", verts, faces, uvs)


def square_model():
    verts = [(-0.5, 0.0, 0.0), (-0.5, 0.0, 1.0), (0.5, 0.0, 1.0), (0.5, 0.0, 0.0)]
    faces = [(0, 1, 2), (0, 2, 3)]
    uvs = [(0.0, 1.0), (0.0, 0.0), (1.0, 0.0), (1.0, 1.0)]
    return flat_model("CursorSquare", verts, faces, uvs)


def flat_model(name, verts, faces, uvs):
    coords = " MeshTextureCoords {\n  %d;\n%s }\n" % (
        len(uvs), ",\n".join("  %.6f;%.6f;" % uv for uv in uvs) + ";\n")
    normals = [(0.0, 1.0, 0.0)] * len(verts)
    return HEADER + mesh_block(name, verts, faces, [0] * len(faces),
                               [material((1.0, 1.0, 1.0, 1.0), texture="skillAreaCursor.png")],
                               normals=normals, extra=coords)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    bat_num().write(out, "bat_num.png")
    chara_text().write(out, "charaText.png")
    ring_picture((110, 255, 130)).write(out, "moveCursor.png")
    ring_picture((110, 170, 255), 14, 22).write(out, "moveCursor2.png")
    cross_picture((255, 80, 70)).write(out, "moveCursor3.png")
    move_line().write(out, "moveLine.png")
    ring_picture((255, 255, 255), 18, 31).write(out, "skillAreaCursor.png")
    window(256, 32, "SUMMON").write(out, "winSummonCount.png")
    window(128, 32, "TIME").write(out, "winLimitTime.png")
    for name, text in (("cursor.x", disc_model()), ("cursor_square.x", square_model())):
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
