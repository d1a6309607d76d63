#!/usr/bin/env python3
"""Writes the demo's effect atlas al_fx.png (512 x 512, RGBA), made from nothing.

The battle cuts everything small it draws from this one picture, by pixel rectangles:

- particle cells, white so that each effect tints them with its own colour:
  (0, 0) 128 x 128 a flash ring; (128, 0) 96 x 192 a rising light column whose top
  right quarter (160, 0) 64 x 64 is a round glow; (288, 0) 64 x 64 a smoke puff;
  (0, 128) 64 x 64 a soft flame blob; (0, 192) 32 x 32 a soft dot; (64, 192) 32 x 32 a
  four-pointed sparkle; (224, 192) 32 x 32 a star spark;
- the life gauge: its frame at (40, 232) 40 x 4 and one white texel at (40, 240) that
  the fill stretches;
- ailment icons, 32 x 32 at (128 + 32 (n mod 4), 192 + 32 (n div 4)) for n 0 to 7
  (icon 3 is the star spark's cell: the stun stars);
- enhancement icons, 18 x 18 at (18 (n + 1), 256) for n 0 to 4, the three strength
  grades at (0, 280), (18, 280), (36, 280) and two guard icons at (55 + 18 n, 280);
- damage digits 0 to 9, 17 x 26 at (18 d, 320), white with a dark rim so that the
  number's colour tints them.

Pixel (1, 1) stays fully transparent: the status panel points empty icons at it.

usage: make_fx_atlas.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_buttons import write_png  # noqa: E402

W = H = 512


class Atlas:
    def __init__(self):
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(W * H)]

    def over(self, x, y, rgb, a):
        if a <= 0 or not (0 <= x < W and 0 <= y < H):
            return
        a = min(a, 1.0)
        p = self.px[y * W + x]
        da = p[3]
        oa = a + da * (1 - a)
        for k in range(3):
            p[k] = (rgb[k] * a + p[k] * da * (1 - a)) / oa
        p[3] = oa

    def paint(self, box, alpha, rgb=(1, 1, 1)):
        """alpha(x, y) -> 0..1 at the pixel centres of box (x, y, w, h)."""
        bx, by, bw, bh = box
        for y in range(by, by + bh):
            for x in range(bx, bx + bw):
                self.over(x, y, rgb, alpha(x + 0.5, y + 0.5))

    def rows(self):
        out = []
        for y in range(H):
            row = []
            for x in range(W):
                p = self.px[y * W + x]
                row.append(tuple(max(0, min(255, int(v * 255 + 0.5))) for v in p))
            out.append(row)
        return out


def radial(cx, cy, r, power):
    def f(x, y):
        d = math.hypot(x - cx, y - cy) / r
        return (1 - d) ** power if d < 1 else 0.0

    return f


def inside_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def polygon(points, samples=4):
    """Coverage of a polygon, supersampled for soft edges."""
    step = 1.0 / samples

    def f(x, y):
        hits = 0
        for i in range(samples):
            for j in range(samples):
                sx = x - 0.5 + (i + 0.5) * step
                sy = y - 0.5 + (j + 0.5) * step
                hits += inside_polygon(points, sx, sy)
        return hits / (samples * samples)

    return f


def star_points(cx, cy, r_out, r_in, n, turn=-math.pi / 2):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = turn + k * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def particles(a):
    # The flash: a bright ring round a faint core, nothing beyond radius 62.
    def ring(x, y):
        d = math.hypot(x - 64, y - 64)
        if d >= 62:
            return 0.0
        edge = min(1.0, (62 - d) / 8)
        return min(1.0, math.exp(-((d - 40) / 9) ** 2) + 0.35 * max(0.0, 1 - d / 50) ** 2) * edge

    a.paint((0, 0, 128, 128), ring)

    # The light column rises from the bottom of its cell and fades upwards.
    def column(x, y):
        dx = abs(x - 176) / 34
        if dx >= 1:
            return 0.0
        return (1 - dx) ** 1.5 * (0.15 + 0.85 * (y - 0) / 192) ** 1.2

    a.paint((128, 0, 96, 192), column)
    a.paint((160, 0, 64, 64), radial(192, 32, 31, 1.6))

    # The smoke puff: a few overlapping soft circles.
    puffs = [(320, 34, 20), (306, 26, 14), (334, 24, 15), (318, 20, 13), (330, 40, 14)]
    for cx, cy, r in puffs:
        a.paint((288, 0, 64, 64), lambda x, y, cx=cx, cy=cy, r=r: 0.55 * radial(cx, cy, r, 1.2)(x, y))

    a.paint((0, 128, 64, 64), radial(32, 160, 31, 1.5))
    a.paint((0, 192, 32, 32), radial(16, 208, 15.5, 2.0))

    # The sparkle: a small core and four thin rays.
    def sparkle(x, y):
        dx, dy = abs(x - 80), abs(y - 208)
        core = radial(80, 208, 7, 1.5)(x, y)
        ray_h = max(0.0, 1 - dx / 15) * max(0.0, 1 - dy / 1.8)
        ray_v = max(0.0, 1 - dy / 15) * max(0.0, 1 - dx / 1.8)
        return min(1.0, core + ray_h + ray_v)

    a.paint((64, 192, 32, 32), sparkle)

    # The star spark (also the stun icon): a five-pointed star with a glow behind it.
    a.paint((224, 192, 32, 32), radial(240, 208, 15, 2.0))
    a.paint((224, 192, 32, 32), polygon(star_points(240, 209, 14, 6, 5)))


def gauge(a):
    # The frame: a light rim round a dark inside; the fill draws over the inside.
    for y in range(232, 236):
        for x in range(40, 80):
            rim = y in (232, 235) or x in (40, 79)
            a.over(x, y, (0.9, 0.9, 0.9) if rim else (0.05, 0.05, 0.05), 1.0 if rim else 0.8)
    for y in range(238, 243):
        for x in range(38, 43):
            a.over(x, y, (1, 1, 1), 1.0)


def badge(a, x0, y0, rgb, symbol):
    cx, cy = x0 + 16, y0 + 16
    a.paint((x0, y0, 32, 32), polygon([(cx + 14 * math.cos(k * math.pi / 16), cy + 14 * math.sin(k * math.pi / 16)) for k in range(32)]), (0.1, 0.1, 0.1))
    a.paint((x0, y0, 32, 32), polygon([(cx + 12 * math.cos(k * math.pi / 16), cy + 12 * math.sin(k * math.pi / 16)) for k in range(32)]), rgb)
    if symbol:
        a.paint((x0, y0, 32, 32), polygon([(cx + px, cy + py) for px, py in symbol]), (1, 1, 1))


DROP = [(0, -9), (5, 0), (5, 3), (3, 6), (0, 7), (-3, 6), (-5, 3), (-5, 0)]
BOLT = [(2, -9), (-5, 1), (0, 1), (-2, 9), (5, -1), (0, -1)]
MOON = [(-2, -8), (3, -7), (6, -3), (6, 3), (3, 7), (-2, 8), (1, 4), (2, 0), (1, -4)]
CROSS = [(-2, -8), (2, -8), (2, -2), (8, -2), (8, 2), (2, 2), (2, 8), (-2, 8), (-2, 2), (-8, 2), (-8, -2), (-2, -2)]
SWIRL = [(-6, -6), (6, -6), (6, 6), (-2, 6), (-2, -2), (2, -2), (2, 2), (-6, 2)]
ARROW_DOWN = [(-3, -8), (3, -8), (3, 0), (7, 0), (0, 8), (-7, 0), (-3, 0)]
SQUARE = [(-6, -6), (6, -6), (6, 6), (-6, 6)]


def ailments(a):
    kinds = {
        0: ((0.35, 0.75, 0.2), DROP),   # poison
        1: ((0.95, 0.8, 0.1), BOLT),    # paralysis
        2: ((0.3, 0.4, 0.9), MOON),     # sleep
        4: ((0.85, 0.25, 0.2), CROSS),  # wound
        5: ((0.7, 0.3, 0.8), SWIRL),    # confusion
        6: ((0.5, 0.5, 0.55), ARROW_DOWN),  # weakness
        7: ((0.3, 0.75, 0.8), SQUARE),  # seal
    }
    for n, (rgb, symbol) in kinds.items():
        badge(a, 128 + 32 * (n % 4), 192 + 32 * (n // 4), rgb, symbol)


def arrow_icon(a, x0, y0, rgb, bars):
    cx = x0 + 9
    a.paint((x0, y0, 18, 18), polygon([(x0 + 1, y0 + 1), (x0 + 17, y0 + 1), (x0 + 17, y0 + 17), (x0 + 1, y0 + 17)]), (0.1, 0.1, 0.1))
    a.paint((x0, y0, 18, 18), polygon([(cx, y0 + 3), (cx + 6, y0 + 9), (cx + 2, y0 + 9), (cx + 2, y0 + 15), (cx - 2, y0 + 15), (cx - 2, y0 + 9), (cx - 6, y0 + 9)]), rgb)
    for b in range(bars):
        a.paint((x0, y0, 18, 18), polygon([(x0 + 13, y0 + 14 - 4 * b), (x0 + 16, y0 + 14 - 4 * b), (x0 + 16, y0 + 16 - 4 * b), (x0 + 13, y0 + 16 - 4 * b)]), (1, 1, 1))


def enhancements(a):
    colours = [(0.9, 0.3, 0.2), (0.3, 0.6, 0.95), (0.3, 0.85, 0.35), (0.95, 0.8, 0.2), (0.75, 0.4, 0.9)]
    for n, rgb in enumerate(colours):
        arrow_icon(a, 18 * (n + 1), 256, rgb, 0)
    for g in range(3):
        arrow_icon(a, 18 * g, 280, (0.95, 0.55, 0.15), g + 1)
    for n, rgb in enumerate([(0.6, 0.7, 0.8), (0.9, 0.85, 0.5)]):
        x0, y0 = 55 + 18 * n, 280
        shield = [(x0 + 2, y0 + 2), (x0 + 16, y0 + 2), (x0 + 16, y0 + 9), (x0 + 9, y0 + 16), (x0 + 2, y0 + 9)]
        a.paint((x0, y0, 18, 18), polygon(shield), (0.1, 0.1, 0.1))
        inner = [(x0 + 4, y0 + 4), (x0 + 14, y0 + 4), (x0 + 14, y0 + 9), (x0 + 9, y0 + 14), (x0 + 4, y0 + 9)]
        a.paint((x0, y0, 18, 18), polygon(inner), rgb)


# Seven segments on a 17 x 26 cell: a top, b top right, c bottom right, d bottom,
# e bottom left, f top left, g middle.
SEGMENTS = {
    "a": (3, 2, 14, 5), "b": (11, 3, 14, 13), "c": (11, 13, 14, 23), "d": (3, 21, 14, 24),
    "e": (3, 13, 6, 23), "f": (3, 3, 6, 13), "g": (3, 11, 14, 14),
}
DIGITS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def digits(a):
    for d, segs in enumerate(DIGITS):
        x0, y0 = 18 * d, 320
        for rim, rgb, grow in ((True, (0.05, 0.05, 0.05), 1), (False, (1, 1, 1), 0)):
            for s in segs:
                l, t, r, b = SEGMENTS[s]
                box = [(x0 + l - grow, y0 + t - grow), (x0 + r + grow, y0 + t - grow), (x0 + r + grow, y0 + b + grow), (x0 + l - grow, y0 + b + grow)]
                a.paint((x0, y0, 17, 26), polygon(box, 2), rgb)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    a = Atlas()
    particles(a)
    gauge(a)
    ailments(a)
    enhancements(a)
    digits(a)
    assert a.px[1 * W + 1][3] == 0, "pixel (1, 1) must stay empty"
    write_png(os.path.join(sys.argv[1], "al_fx.png"), a.rows(), W, H)


if __name__ == "__main__":
    main()
