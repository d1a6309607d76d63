#!/usr/bin/env python3
"""Writes the demo's deformable pictures, made from nothing:

- two stand characters, st00_000_0 (Mina, the town guide) and st01_000_0 (Ren, the
  traveller): each a 360 x 640 picture (RGBA), Mina's touch map st00_000_0_c.bmp (a
  touched stand character starts its event only where its map has a region), its
  expression overlay st00_000_1.png /
  st01_000_1.png (the face with another expression, cut to the rectangle the
  expression covers) and its text mesh st00_000_0.sldt / st01_000_0.sldt, a grid of
  40 x 50 vertices over the picture whose sway weights grow from the feet to the head;
- the event picture ev01_00_0: a night hill (base, no sway), its layer _l1 (a tree whose
  crown sways) and its layer _l2 (grass along the bottom edge that sways a little), each
  1280 x 720 with its own text mesh, and two part pictures that the engine composes in
  at run time: ev01_01_0.png (a figure on the hill, into the base) and ev01_02_0.png (a
  lantern hanging in the tree, into the _l1 layer, so it sways with the crown);
- the park background bg02_park.png (its "bg02" is the place number) and the black
  background bg_black.jpg that the engine puts behind every event picture;
- the small picture star.png that the picture page sends along a spline.

It prints the settings the demo's scriptSettings.lua holds for them: the expression
offsets (g_CharaDiffPos) and the places of the two parts (g_EventDiffData).

usage: make_pictures.py OUTPUT_FOLDER
"""
import math
import os
import random
import struct
import sys

from make_buttons import write_png

# ---- a small RGBA canvas ---------------------------------------------------------------


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(fill) * (w * h))

    def blend(self, x, y, rgb, a):
        """Paints colour rgb with opacity a (0..1) over pixel (x, y), alpha "over"."""
        if a <= 0:
            return
        i = (y * self.w + x) * 4
        p = self.px
        da = p[i + 3] / 255.0
        oa = a + da * (1 - a)
        for k in range(3):
            p[i + k] = int((rgb[k] * a + p[i + k] * da * (1 - a)) / oa + 0.5)
        p[i + 3] = int(oa * 255 + 0.5)

    def fill(self, box, coverage, rgb, alpha=1.0):
        """coverage(x, y) -> 0..1 at each pixel centre of box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                c = coverage(x + 0.5, y + 0.5)
                if c > 0:
                    self.blend(x, y, rgb, min(1.0, c) * alpha)

    def ellipse(self, cx, cy, rx, ry, rgb, alpha=1.0):
        def cover(x, y):
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return (1 - d) * min(rx, ry) + 0.5  # about one pixel of soft edge

        self.fill((cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1), cover, rgb, alpha)

    def polygon(self, points, rgb, alpha=1.0):
        n = len(points)

        def cover(x, y):
            inside = False
            dist = 1e9
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    inside = not inside
                ex, ey = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey or 1)))
                dist = min(dist, math.hypot(x - ax - t * ex, y - ay - t * ey))
            return 0.5 + dist if inside else 0.5 - dist

        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill((min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1), cover, rgb, alpha)

    def rect(self, x0, y0, x1, y1, rgb, alpha=1.0):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], rgb, alpha)

    def gradient(self, y0, y1, top, bottom):
        for y in range(max(0, y0), min(self.h, y1)):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = bytes(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3)) + b"\xff"
            self.px[(y * self.w) * 4:((y + 1) * self.w) * 4] = c * self.w

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        for r in range(h):
            s = ((y + r) * self.w + x) * 4
            out.px[r * w * 4:(r + 1) * w * 4] = self.px[s:s + w * 4]
        return out

    def save(self, path):
        p = self.px
        rows = [[bytes(p[(y * self.w + x) * 4:(y * self.w + x) * 4 + 4]) for x in range(self.w)] for y in range(self.h)]
        write_png(path, rows, self.w, self.h)


# ---- stand characters --------------------------------------------------------------------

CW, CH = 360, 640
SKIN = (0xF6, 0xD8, 0xC0)
INK = (0x2A, 0x1E, 0x24)


def face(c, cx, cy, expression, style):
    """Eyes and mouth of a head centred at (cx, cy). Expression 0 is the calm face the
    base picture shows; 1 is Mina's smile with closed eyes and Ren's surprise."""
    for side in (-1, 1):
        ex = cx + side * 28
        if expression == 0:
            c.ellipse(ex, cy + 8, 9, 12, INK)
            c.ellipse(ex + 3, cy + 4, 3, 4, (0xFF, 0xFF, 0xFF))
        elif style == "smile":
            c.polygon([(ex - 11, cy + 10), (ex, cy + 2), (ex + 11, cy + 10), (ex, cy + 6)], INK)
            c.ellipse(ex + side * 6, cy + 30, 12, 6, (0xF0, 0x90, 0x90), 0.7)
        else:
            c.ellipse(ex, cy + 8, 12, 15, (0xFF, 0xFF, 0xFF))
            c.ellipse(ex, cy + 8, 6, 8, INK)
    if expression == 0:
        c.ellipse(cx, cy + 48, 10, 3, (0xC0, 0x50, 0x50))
    elif style == "smile":
        c.polygon([(cx - 16, cy + 42), (cx + 16, cy + 42), (cx, cy + 56)], (0xC0, 0x50, 0x50))
    else:
        c.ellipse(cx, cy + 50, 9, 11, (0x80, 0x30, 0x38))


def chara_mina(expression):
    c = Canvas(CW, CH)
    hair = (0x4A, 0x2C, 0x22)
    cx, cy = 180, 140
    c.polygon([(96, 120), (264, 120), (282, 360), (78, 360)], hair)  # long hair behind
    c.rect(165, 210, 195, 262, SKIN)  # neck
    c.polygon([(300, 265), (326, 470), (300, 478), (268, 300)], SKIN)  # arms
    c.polygon([(60, 265), (34, 470), (60, 478), (92, 300)], SKIN)
    c.polygon([(112, 250), (248, 250), (296, 600), (64, 600)], (0x2E, 0x4A, 0x8C))  # dress
    c.polygon([(140, 250), (220, 250), (180, 300)], (0xF4, 0xF4, 0xF0))  # collar
    c.rect(176, 300, 184, 590, (0x24, 0x3A, 0x70))  # the dress's seam
    for lx in (140, 200):
        c.rect(lx, 600, lx + 20, 628, SKIN)
        c.rect(lx - 4, 624, lx + 24, 640, (0x5A, 0x30, 0x20))
    c.ellipse(cx, cy, 70, 82, SKIN)  # head
    c.polygon([(108, 130), (120, 72), (180, 52), (240, 72), (252, 130), (226, 100), (180, 92), (134, 100)], hair)
    c.ellipse(cx, 70, 74, 30, hair)
    face(c, cx, cy, expression, "smile")
    return c


def chara_ren(expression):
    c = Canvas(CW, CH)
    hair = (0xE8, 0xC0, 0x60)
    cx, cy = 180, 150
    c.rect(164, 220, 196, 270, SKIN)
    c.polygon([(100, 258), (260, 258), (280, 560), (80, 560)], (0xA8, 0x30, 0x30))  # coat
    c.polygon([(100, 258), (60, 480), (84, 490), (120, 330)], (0x90, 0x28, 0x28))  # sleeves
    c.polygon([(260, 258), (300, 480), (276, 490), (240, 330)], (0x90, 0x28, 0x28))
    c.ellipse(72, 488, 14, 14, SKIN)
    c.ellipse(288, 488, 14, 14, SKIN)
    c.polygon([(150, 258), (210, 258), (180, 330)], (0xF0, 0xE8, 0xD8))
    for k in range(4):
        c.ellipse(180, 350 + k * 50, 6, 6, (0xF0, 0xD0, 0x70))
    for lx in (130, 200):
        c.rect(lx, 560, lx + 30, 622, (0x30, 0x30, 0x40))
        c.rect(lx - 6, 618, lx + 36, 640, (0x20, 0x18, 0x18))
    c.ellipse(cx, cy, 66, 76, SKIN)
    c.polygon([(112, 140), (118, 84), (150, 64), (210, 64), (242, 84), (248, 140), (236, 110), (200, 96),
               (170, 110), (140, 100), (124, 112)], hair)
    face(c, cx, cy, expression, "surprise")
    return c


# Where each character's expression lies on its picture (image pixels, top left) and its
# size: the rectangle the overlay covers.
CHARAS = (
    ("st00_000", chara_mina, (120, 130, 120, 100)),
    ("st01_000", chara_ren, (120, 140, 120, 100)),
)


# ---- the .sldt text meshes ---------------------------------------------------------------


def grid_mesh(w, h, cols, rows, weight, shake_rate, picture, rate=None):
    """The text of a .sldt mesh: a grid of cols x rows vertices over a w x h picture.
    Coordinates are those the engine expects: the larger side spans -1..1, x to the right
    and y up. Each cell is two triangles, clockwise as seen on the screen (the engine
    culls counter-clockwise ones). weight(u, v) gives a vertex's sway weight from its
    texture coordinates (v 0 at the top); negative weights move. rate(u, v), when given,
    the return rate written for it."""
    big = float(max(w, h))
    X, Y = w / big, h / big
    pos, uv, wt, rr = [], [], [], []
    for j in range(rows):
        for i in range(cols):
            u, v = i / (cols - 1), j / (rows - 1)
            pos.append((-X + 2 * X * u, Y - 2 * Y * v, 0.0))
            uv.append((u, v))
            wt.append(weight(u, v))
            if rate:
                rr.append(rate(u, v))
    idx = []
    for j in range(rows - 1):
        for i in range(cols - 1):
            tl, tr = j * cols + i, j * cols + i + 1
            bl, br = tl + cols, tr + cols
            idx += [br, bl, tl, tr, br, tl]

    def floats(values, per_line):
        lines = []
        for k in range(0, len(values), per_line):
            lines.append("".join("%.5ff," % x for x in values[k:k + per_line]))
        return "\n".join(lines)

    # No comment lines: the reader finds its keys by searching the text.
    out = ["vertexCount = %d;" % len(pos), "indexCount = %d;" % len(idx),
           "shakeRate = %.2f;" % shake_rate, 'picFileName = "%s";' % picture,
           "position = {", floats([c for p in pos for c in p], 3 * cols), "};",
           "index = {", "\n".join("".join("%d," % x for x in idx[k:k + 6 * (cols - 1)])
                                  for k in range(0, len(idx), 6 * (cols - 1))), "};",
           "uv = {", floats([c for p in uv for c in p], 2 * cols), "};",
           "shakeWeights = {", floats(wt, cols), "};"]
    if rate:
        out += ["shakeReturnRates = {", floats(rr, cols), "};"]
    return "\n".join(out) + "\n"


def write_text(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


# ---- the event picture -------------------------------------------------------------------

EW, EH = 1280, 720


def event_base(rnd):
    c = Canvas(EW, EH, (0, 0, 0, 255))
    c.gradient(0, EH, (0x0C, 0x10, 0x30), (0x3A, 0x2A, 0x5A))
    for _ in range(160):
        x, y = rnd.randrange(EW), rnd.randrange(420)
        c.ellipse(x, y, 1.4, 1.4, (0xFF, 0xF4, 0xD0), rnd.uniform(0.4, 1.0))
    c.ellipse(300, 150, 64, 64, (0xFF, 0xF2, 0xC8))
    c.ellipse(326, 136, 58, 58, (0x14, 0x18, 0x3A), 0.9)  # a crescent
    c.ellipse(640, 980, 900, 480, (0x1E, 0x3A, 0x2A))  # the hill
    c.ellipse(1100, 900, 500, 300, (0x16, 0x2E, 0x22))
    c.polygon([(600, 520), (660, 520), (760, 720), (520, 720)], (0x5A, 0x4A, 0x3A), 0.8)  # a path
    return c


def event_tree():
    c = Canvas(EW, EH)
    bark = (0x3A, 0x26, 0x1C)
    c.polygon([(1010, 720), (1090, 720), (1070, 300), (1040, 300)], bark)
    c.polygon([(1050, 420), (900, 300), (912, 290), (1060, 390)], bark)  # a bough to the left
    for cx, cy, r, shade in ((1050, 230, 190, 0x2A), (900, 260, 130, 0x30), (1180, 280, 140, 0x26),
                             (980, 140, 120, 0x36), (1120, 130, 110, 0x32)):
        c.ellipse(cx, cy, r, r * 0.8, (0x10, shade + 0x20, 0x1C))
        c.ellipse(cx - r * 0.25, cy - r * 0.25, r * 0.5, r * 0.35, (0x20, shade + 0x38, 0x28), 0.6)
    return c


def event_grass(rnd):
    c = Canvas(EW, EH)
    for k in range(110):
        x = k * 12 + rnd.randrange(8)
        h = rnd.randrange(40, 110)
        lean = rnd.uniform(-18, 18)
        c.polygon([(x - 5, 720), (x + 5, 720), (x + lean, 720 - h)], (0x18, 0x50 + rnd.randrange(40), 0x22))
    return c


def part_figure():
    c = Canvas(160, 200)
    c.ellipse(80, 46, 30, 34, (0x30, 0x28, 0x40))  # seen from behind, against the sky
    c.polygon([(40, 80), (120, 80), (150, 200), (10, 200)], (0x28, 0x22, 0x38))
    return c


def part_lantern():
    c = Canvas(60, 110)
    c.rect(28, 0, 32, 30, (0x20, 0x18, 0x10))
    c.ellipse(30, 72, 30, 36, (0xFF, 0xC0, 0x50), 0.35)  # its glow
    c.rect(16, 44, 44, 100, (0xFF, 0xD8, 0x70))
    c.rect(12, 30, 48, 44, (0x40, 0x28, 0x18))
    c.rect(12, 100, 48, 110, (0x40, 0x28, 0x18))
    return c


# Part pictures: name, maker, layer, top left on the picture of that layer.
PARTS = (
    ("ev01_01_0", part_figure, 0, (560, 380)),
    ("ev01_02_0", part_lantern, 1, (880, 300)),
)


# ---- backgrounds ---------------------------------------------------------------------------


def park(rnd):
    c = Canvas(EW, EH, (0, 0, 0, 255))
    c.gradient(0, 430, (0x6A, 0xA8, 0xE0), (0xC8, 0xE4, 0xF4))
    c.gradient(430, EH, (0x6C, 0xA8, 0x4C), (0x48, 0x80, 0x34))
    for cx, cy, r in ((220, 120, 60), (980, 90, 44)):
        for dx in (-1, 0, 1):
            c.ellipse(cx + dx * r * 0.8, cy, r, r * 0.55, (0xFF, 0xFF, 0xFF), 0.9)
    for k in range(9):
        x = 60 + k * 150 + rnd.randrange(40)
        c.rect(x - 10, 340, x + 10, 450, (0x6A, 0x48, 0x30))
        c.ellipse(x, 320, 70, 60, (0x3A, 0x80 + rnd.randrange(30), 0x3A))
    c.polygon([(560, 430), (720, 430), (980, 720), (300, 720)], (0xD8, 0xC4, 0x98))
    return c


def star():
    c = Canvas(96, 96)
    pts = []
    for k in range(10):
        r = 46 if k % 2 == 0 else 20
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((48 + r * math.cos(a), 48 + r * math.sin(a)))
    c.polygon(pts, (0xFF, 0xD8, 0x40))
    c.ellipse(48, 48, 10, 10, (0xFF, 0xF4, 0xB0))
    return c


def write_touch_map(c, path, step):
    """The touch map of a picture: an 8-bit bottom-up bitmap a step-th of its size whose
    pixels are 1 where the picture is opaque (region 1, the character) and 0 elsewhere."""
    w, h = c.w // step, c.h // step
    stride = (w + 3) & ~3
    rows = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            i = ((y * step + step // 2) * c.w + x * step + step // 2) * 4
            row[x] = 1 if c.px[i + 3] > 128 else 0
        rows += row
    palette = b"".join(bytes([g, g, g, 0]) for g in range(256))
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + bytes(rows))


def write_flat_jpeg(path, w, h, grey):
    """A baseline greyscale JPEG of one flat grey: every 8 x 8 block holds only its DC
    value, so each is the DC difference (the first) or nothing, then end-of-block."""
    q = 8
    dc = int(round((grey - 128) * 8 / q))

    def seg(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    size = abs(dc).bit_length()
    # Two DC codes: category 0 is "0", category `size` is "10"; one AC code, end-of-block "0".
    dht = b"\x00" + bytes([1, 1] + [0] * 14) + bytes([0, size])
    dht += b"\x10" + bytes([1] + [0] * 15) + b"\x00"
    bits = []

    def put(code, n):
        bits.extend((code >> (n - 1 - k)) & 1 for k in range(n))

    blocks = ((w + 7) // 8) * ((h + 7) // 8)
    for b in range(blocks):
        if b == 0 and size:
            put(0b10, 2)
            put(dc if dc > 0 else dc + (1 << size) - 1, size)
        else:
            put(0, 1)
        put(0, 1)  # end of block
    bits.extend([1] * (-len(bits) % 8))
    scan = bytearray()
    for k in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[k:k + 8])), 2)
        scan.append(byte)
        if byte == 0xFF:
            scan.append(0)
    data = b"\xff\xd8" + seg(0xDB, b"\x00" + bytes([q] * 64))
    data += seg(0xC0, struct.pack(">BHHB", 8, h, w, 1) + b"\x01\x11\x00")
    data += seg(0xC4, dht) + seg(0xDA, b"\x01\x01\x00\x00\x3f\x00") + bytes(scan) + b"\xff\xd9"
    with open(path, "wb") as f:
        f.write(data)


# ---- all of it -------------------------------------------------------------------------------


def main():
    out = sys.argv[1]
    rnd = random.Random(15)
    diff_pos = []
    for base, make, (ox, oy, ow, oh) in CHARAS:
        picture = make(0)
        picture.save(os.path.join(out, base + "_0.png"))
        if base == "st00_000":
            # Only Mina takes touches: her touch map makes her whole figure region 1.
            write_touch_map(picture, os.path.join(out, base + "_0_c.bmp"), 4)
        make(1).crop(ox, oy, ow, oh).save(os.path.join(out, base + "_1.png"))
        diff_pos += [ox, oy]
        # The feet stand still; the sway grows to the head. The hair and the hem give a
        # little more at the sides.
        weight = lambda u, v: -round(min(1.0, (1 - v) ** 1.5 * (1 + 0.3 * abs(u - 0.5))), 4)
        rate = lambda u, v: round(0.2 + 0.6 * v, 3)
        write_text(os.path.join(out, base + "_0.sldt"),
                   grid_mesh(CW, CH, 40, 50, weight, 0.5, base + "_0.png", rate))

    event_base(rnd).save(os.path.join(out, "ev01_00_0.png"))
    write_text(os.path.join(out, "ev01_00_0.sldt"),
               grid_mesh(EW, EH, 17, 10, lambda u, v: 0.0, 0.5, "ev01_00_0.png"))
    event_tree().save(os.path.join(out, "ev01_00_0_l1.png"))
    # The crown sways, the trunk's foot stands: weight by height above the ground.
    write_text(os.path.join(out, "ev01_00_0_l1.sldt"),
               grid_mesh(EW, EH, 33, 19, lambda u, v: -round(max(0.0, 0.85 - v) ** 1.3, 4), 0.6,
                         "ev01_00_0_l1.png"))
    event_grass(rnd).save(os.path.join(out, "ev01_00_0_l2.png"))
    write_text(os.path.join(out, "ev01_00_0_l2.sldt"),
               grid_mesh(EW, EH, 33, 19, lambda u, v: -round(max(0.0, (v - 0.8) * 2.5) * (1 - v) * 5, 4), 0.4,
                         "ev01_00_0_l2.png"))
    event_diff = []
    for name, make, layer, (x, y) in PARTS:
        make().save(os.path.join(out, name + ".png"))
        event_diff.append("%s: %d, %d, %d" % (name, x, y, layer))

    park(rnd).save(os.path.join(out, "bg02_park.png"))
    star().save(os.path.join(out, "star.png"))
    write_flat_jpeg(os.path.join(out, "bg_black.jpg"), EW, EH, 0)

    print("g_CharaDiffPos = { %s }" % ", ".join(str(v) for v in diff_pos))
    print("g_EventDiffData = { %s }" % ", ".join('"%s"' % e for e in event_diff))


if __name__ == "__main__":
    main()
