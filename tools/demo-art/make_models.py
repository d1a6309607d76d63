#!/usr/bin/env python3
"""Writes the demo's 3D models as text .x files, made from nothing, and the two pictures
the 3D objects draw with:

  ball.x        a sphere of diameter 1, translucent: the prop that shows hit spheres
  sword1.x      the sword the units hold in the right hand (blade along +y, 1 long at
                the units' scale)
  tree01.x      a trunk and a crown, two materials
  backGround.x  a wide floor disc
  unit01.x      a low-poly skinned figure (about 650 triangles, 18 frames, 17 bones, the
                right hand "Frame30_born_te_right"), 170 units tall (the units draw it at
                scale 0.01), with the 14 sets "AnimName_wait" to "AnimName_knockdown2"
  enemy01.x     the same figure in the enemies' colours
  weaponLine.bmp  the weapon trail's gradient
  chara_shadow.png  the soft blob drawn under units

The animation keys count frames of the game: the files name no AnimTicksPerSecond, so a
tick is 1/4800 s, and the units advance 0.6 ticks a frame; a key at 60 is 100 frames on.

usage: make_models.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib

HEADER = "xof 0303txt 0032\n"


def fmt(v):
    s = "%.6f" % v
    return "0.000000" if s == "-0.000000" else s


def vec_list(vs):
    return ",\n".join("  %s;%s;%s;" % (fmt(x), fmt(y), fmt(z)) for x, y, z in vs) + ";\n"


def face_list(fs):
    return ",\n".join("  3;%d,%d,%d;" % f for f in fs) + ";\n"


def material(rgba, power=8.0, specular=(0.2, 0.2, 0.2), texture=None):
    s = "  Material {\n   %s;%s;%s;%s;;\n   %s;\n   %s;%s;%s;;\n   0.0;0.0;0.0;;\n" % (
        tuple(fmt(c) for c in rgba) + (fmt(power),) + tuple(fmt(c) for c in specular))
    if texture:
        s += '   TextureFilename { "%s"; }\n' % texture
    return s + "  }\n"


def mesh_block(name, verts, faces, face_materials, materials, normals=None, extra=""):
    s = "Mesh %s {\n %d;\n%s %d;\n%s" % (name, len(verts), vec_list(verts), len(faces), face_list(faces))
    if normals:
        s += " MeshNormals {\n %d;\n%s %d;\n%s }\n" % (len(normals), vec_list(normals), len(faces), face_list(faces))
    s += " MeshMaterialList {\n  %d;\n  %d;\n  %s;;\n" % (
        len(materials), len(faces), ",".join(str(m) for m in face_materials))
    s += "".join(materials) + " }\n" + extra + "}\n"
    return s


# ---- shapes -------------------------------------------------------------------------

def sphere(radius, rings, segments):
    verts, normals, faces = [], [], []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        for s in range(segments + 1):
            th = 2 * math.pi * s / segments
            n = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
            normals.append(n)
            verts.append(tuple(radius * c for c in n))
    row = segments + 1
    for r in range(rings):
        for s in range(segments):
            a, b = r * row + s, r * row + s + 1
            c, d = a + row, b + row
            if r > 0:
                faces.append((a, b, c))
            if r < rings - 1:
                faces.append((b, d, c))
    return verts, normals, faces


def prism(bottom, top, radius_b, radius_t, sides, rings=1):
    """A closed n-sided tube from bottom to top (points), ring by ring; returns vertices,
    faces and for each vertex its ring (0 the bottom .. rings the top)."""
    verts, faces, ring_of = [], [], []
    for r in range(rings + 1):
        t = r / rings
        cy = [bottom[i] + (top[i] - bottom[i]) * t for i in range(3)]
        rad = radius_b + (radius_t - radius_b) * t
        for s in range(sides):
            th = 2 * math.pi * s / sides
            verts.append((cy[0] + rad * math.cos(th), cy[1], cy[2] + rad * math.sin(th)))
            ring_of.append(r)
    for r in range(rings):
        for s in range(sides):
            a, b = r * sides + s, r * sides + (s + 1) % sides
            c, d = a + sides, b + sides
            # Clockwise seen from outside: the front face under counter-clockwise culling.
            faces.append((a, c, b))
            faces.append((b, c, d))
    top0 = rings * sides
    for s in range(1, sides - 1):
        faces.append((0, s + 1, s))
        faces.append((top0, top0 + s, top0 + s + 1))
    return verts, faces, ring_of


def box(lo, hi):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    verts = [(x0, y0, z0), (x1, y0, z0), (x0, y1, z0), (x1, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x0, y1, z1), (x1, y1, z1)]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 4, 6, 2), (1, 3, 7, 5), (2, 6, 7, 3), (0, 1, 5, 4)]
    faces = []
    for a, b, c, d in quads:
        faces.append((a, b, c))
        faces.append((a, c, d))
    return verts, faces


# ---- props --------------------------------------------------------------------------

def ball():
    v, n, f = sphere(0.5, 8, 12)
    return HEADER + mesh_block("Ball", v, f, [0] * len(f), [material((1.0, 0.3, 0.3, 0.5))], normals=n)


def sword():
    # In the units' measure (they are drawn at 0.01): the sword hangs in their hand.
    blade_v, blade_f = box((-3, 12, -0.8), (3, 90, 0.8))
    guard_v, guard_f = box((-12, 9, -2.5), (12, 12, 2.5))
    grip_v, grip_f = box((-2, -10, -2), (2, 9, 2))
    verts, faces, mats = [], [], []
    for part, (v, f) in enumerate([(blade_v, blade_f), (guard_v, guard_f), (grip_v, grip_f)]):
        base = len(verts)
        verts += v
        faces += [(a + base, b + base, c + base) for a, b, c in f]
        mats += [min(part, 1)] * len(f)
    return HEADER + mesh_block("Sword", verts, faces, mats,
                               [material((0.85, 0.88, 0.95, 1.0), 30, (0.9, 0.9, 0.9)),
                                material((0.45, 0.3, 0.12, 1.0))])


def tree():
    tv, tf, _ = prism((0, 0, 0), (0, 1.2, 0), 0.18, 0.12, 7)
    cv, cf, _ = prism((0, 1.0, 0), (0, 3.2, 0), 1.1, 0.05, 9, 2)
    verts = tv + cv
    faces = tf + [(a + len(tv), b + len(tv), c + len(tv)) for a, b, c in cf]
    mats = [0] * len(tf) + [1] * len(cf)
    return HEADER + mesh_block("Tree", verts, faces, mats,
                               [material((0.42, 0.27, 0.13, 1.0)), material((0.2, 0.55, 0.22, 1.0))])


def background():
    sides = 24
    verts = [(0.0, 0.0, 0.0)] + [(30 * math.cos(2 * math.pi * s / sides), 0.0, 30 * math.sin(2 * math.pi * s / sides))
                                 for s in range(sides)]
    faces = [(0, 1 + (s + 1) % sides, 1 + s) for s in range(sides)]
    return HEADER + mesh_block("Floor", verts, faces, [0] * len(faces), [material((0.45, 0.5, 0.42, 1.0))])


# ---- the skinned unit ---------------------------------------------------------------

# Frame name, parent, joint position in the model (bind pose, no rotations).
FRAMES = [
    ("Frame_root", None, (0, 0, 0)),
    ("Frame_hips", "Frame_root", (0, 95, 0)),
    ("Frame_spine", "Frame_hips", (0, 108, 0)),
    ("Frame_chest", "Frame_spine", (0, 125, 0)),
    ("Frame_neck", "Frame_chest", (0, 145, 0)),
    ("Frame_head", "Frame_neck", (0, 152, 0)),
    ("Frame_arm_left", "Frame_chest", (-20, 142, 0)),
    ("Frame_forearm_left", "Frame_arm_left", (-22, 115, 0)),
    ("Frame_hand_left", "Frame_forearm_left", (-23, 90, 0)),
    ("Frame_arm_right", "Frame_chest", (20, 142, 0)),
    ("Frame_forearm_right", "Frame_arm_right", (22, 115, 0)),
    ("Frame30_born_te_right", "Frame_forearm_right", (23, 90, 0)),
    ("Frame_thigh_left", "Frame_hips", (-10, 93, 0)),
    ("Frame_shin_left", "Frame_thigh_left", (-10, 50, 0)),
    ("Frame_foot_left", "Frame_shin_left", (-10, 8, 0)),
    ("Frame_thigh_right", "Frame_hips", (10, 93, 0)),
    ("Frame_shin_right", "Frame_thigh_right", (10, 50, 0)),
    ("Frame_foot_right", "Frame_shin_right", (10, 8, 0)),
]
POS = {n: p for n, _, p in FRAMES}
PARENT = {n: p for n, p, _ in FRAMES}

# Body parts: bone, bottom point, top point, radius at each end, material
# (0 cloth, 1 skin, 2 armour). The bottom ring leans half on the parent bone.
SKIN, CLOTH, ARMOUR = 1, 0, 2
PARTS = [
    ("Frame_hips", (0, 90, 0), (0, 108, 0), 15, 14, CLOTH),
    ("Frame_spine", (0, 108, 0), (0, 125, 0), 14, 16, ARMOUR),
    ("Frame_chest", (0, 125, 0), (0, 145, 0), 16, 13, ARMOUR),
    ("Frame_neck", (0, 145, 0), (0, 152, 0), 5, 5, SKIN),
    ("Frame_head", (0, 152, 0), (0, 172, 0), 9, 8, SKIN),
    ("Frame_arm_left", (-21, 142, 0), (-22, 115, 0), 5.5, 4.5, CLOTH),
    ("Frame_forearm_left", (-22, 115, 0), (-23, 92, 0), 4.5, 3.5, SKIN),
    ("Frame_hand_left", (-23, 92, 0), (-23, 82, 0), 3.5, 2.5, SKIN),
    ("Frame_arm_right", (21, 142, 0), (22, 115, 0), 5.5, 4.5, CLOTH),
    ("Frame_forearm_right", (22, 115, 0), (23, 92, 0), 4.5, 3.5, SKIN),
    ("Frame30_born_te_right", (23, 92, 0), (23, 82, 0), 3.5, 2.5, SKIN),
    ("Frame_thigh_left", (-10, 93, 0), (-10, 50, 0), 7.5, 6, CLOTH),
    ("Frame_shin_left", (-10, 50, 0), (-10, 8, 0), 6, 4.5, CLOTH),
    ("Frame_foot_left", (-10, 8, 0), (-10, 0, 6), 4.5, 4, ARMOUR),
    ("Frame_thigh_right", (10, 93, 0), (10, 50, 0), 7.5, 6, CLOTH),
    ("Frame_shin_right", (10, 50, 0), (10, 8, 0), 6, 4.5, CLOTH),
    ("Frame_foot_right", (10, 8, 0), (10, 0, 6), 4.5, 4, ARMOUR),
]


def frame_text(name, depth, children, mesh_text=""):
    pad = " " * depth
    x, y, z = POS[name]
    if PARENT[name]:
        px, py, pz = POS[PARENT[name]]
        x, y, z = x - px, y - py, z - pz
    s = "%sFrame %s {\n%s FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, %s,%s,%s,1.0;; }\n" % (
        pad, name, pad, fmt(x), fmt(y), fmt(z))
    for c in children.get(name, []):
        s += frame_text(c, depth + 1, children)
    return s + mesh_text + "%s}\n" % pad


# Cloth, skin, armour: the party's figure and the enemies' (the same skeleton and sets).
UNIT_COLOURS = ((0.25, 0.3, 0.6, 1.0), (0.95, 0.78, 0.65, 1.0), (0.7, 0.72, 0.78, 1.0))
ENEMY_COLOURS = ((0.55, 0.12, 0.1, 1.0), (0.55, 0.7, 0.45, 1.0), (0.25, 0.22, 0.2, 1.0))


def unit(colours=UNIT_COLOURS):
    verts, faces, mats = [], [], []
    weights = {}  # bone -> {vertex: weight}
    for bone, bottom, top, rb, rt, mat in PARTS:
        v, f, ring = prism(bottom, top, rb, rt, 7, 2)
        base = len(verts)
        verts += v
        faces += [(a + base, b + base, c + base) for a, b, c in f]
        mats += [mat] * len(f)
        parent = PARENT[bone]
        for i, r in enumerate(ring):
            share = 0.5 if r == 0 and parent and parent != "Frame_root" else 0.0
            weights.setdefault(bone, {})[base + i] = 1.0 - share
            if share:
                weights.setdefault(parent, {})[base + i] = share
    skin = " XSkinMeshHeader { 2; 4; %d; }\n" % len(weights)
    for bone, vw in weights.items():
        idx = sorted(vw)
        x, y, z = POS[bone]
        skin += ' SkinWeights {\n  "%s";\n  %d;\n  %s;\n  %s;\n  1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, %s,%s,%s,1.0;;\n }\n' % (
            bone, len(idx), ",".join(str(i) for i in idx), ",".join(fmt(vw[i]) for i in idx), fmt(-x), fmt(-y), fmt(-z))
    body = mesh_block("Body", verts, faces, mats,
                      [material(colours[0]), material(colours[1]),
                       material(colours[2], 24, (0.8, 0.8, 0.8))], extra=skin)
    children = {}
    for n, p, _ in FRAMES:
        if p:
            children.setdefault(p, []).append(n)
    # The mesh hangs in a frame of its own beside the skeleton, as exporters write it.
    text = HEADER + "Frame Unit {\n FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
    text += frame_text("Frame_root", 1, children)
    text += " Frame Frame_body {\n  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
    text += "".join("  " + line + "\n" for line in body.splitlines()) + " }\n}\n"
    return text + animations()


def quat(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def rotation_track(frame, keys):
    """keys: [(tick, axis, degrees)] -> one Animation of rotation and translation keys."""
    x, y, z = POS[frame]
    if PARENT[frame]:
        px, py, pz = POS[PARENT[frame]]
        x, y, z = x - px, y - py, z - pz
    rot = ",\n".join("   %d;4;%s,%s,%s,%s;;" % ((t,) + tuple(fmt(c) for c in quat(a, d))) for t, a, d in keys)
    pos = ",\n".join("   %d;3;%s,%s,%s;;" % (t, fmt(x), fmt(y), fmt(z)) for t, _, _ in keys)
    return (" Animation {\n  { %s }\n  AnimationKey {\n   0;\n   %d;\n%s;\n  }\n  AnimationKey {\n   2;\n   %d;\n%s;\n  }\n }\n"
            % (frame, len(keys), rot, len(keys), pos))


def swing(frame, axis, amplitude, period, phase=0.0, steps=4, offset=0.0):
    return rotation_track(frame, [(round(period * i / steps), axis,
                                   offset + amplitude * math.sin(2 * math.pi * (i / steps + phase)))
                                  for i in range(steps + 1)])


def pose(frame, axis, frames):
    """frames: [(tick, degrees)]"""
    return rotation_track(frame, [(t, axis, d) for t, d in frames])


def animations():
    sets = {
        "AnimName_wait": [swing("Frame_chest", X, 3, 120), swing("Frame_arm_left", Z, 2, 120, 0.25, offset=-8),
                          swing("Frame_arm_right", Z, 2, 120, 0.25, offset=8)],
        "AnimName_move1": [swing("Frame_thigh_left", X, 28, 48), swing("Frame_thigh_right", X, 28, 48, 0.5),
                           swing("Frame_arm_left", X, 20, 48, 0.5), swing("Frame_arm_right", X, 20, 48),
                           swing("Frame_shin_left", X, 15, 48, 0.25, offset=15),
                           swing("Frame_shin_right", X, 15, 48, 0.75, offset=15)],
        "AnimName_move2": [swing("Frame_thigh_left", X, 45, 30), swing("Frame_thigh_right", X, 45, 30, 0.5),
                           swing("Frame_arm_left", X, 40, 30, 0.5), swing("Frame_arm_right", X, 40, 30),
                           swing("Frame_spine", X, 4, 30, 0, 4, 10)],
        "AnimName_attack1": [pose("Frame_arm_right", X, [(0, 0), (12, -120), (24, 40), (40, 0)])],
        "AnimName_attack1_2": [pose("Frame_arm_right", Z, [(0, 0), (12, 100), (24, -30), (40, 0)])],
        "AnimName_attack2": [pose("Frame_arm_right", X, [(0, 0), (15, -150), (25, 20), (45, 0)]),
                             pose("Frame_spine", Y, [(0, 0), (15, -25), (25, 25), (45, 0)])],
        "AnimName_attack2_2": [pose("Frame_arm_right", Y, [(0, 0), (15, 80), (25, -80), (45, 0)])],
        "AnimName_attack3": [pose("Frame_spine", Y, [(0, 0), (20, 180), (40, 360), (50, 360)]),
                             pose("Frame_arm_right", Z, [(0, 80), (50, 80)])],
        "AnimName_skill1": [pose("Frame_arm_left", X, [(0, 0), (20, -160), (60, -160), (80, 0)]),
                            pose("Frame_arm_right", X, [(0, 0), (20, -160), (60, -160), (80, 0)])],
        "AnimName_skill2": [pose("Frame_arm_right", X, [(0, 0), (20, -90), (60, -90), (80, 0)]),
                            pose("Frame_chest", Y, [(0, 0), (20, 30), (60, 30), (80, 0)])],
        "AnimName_damage": [pose("Frame_chest", X, [(0, 0), (6, 20), (30, 0)]),
                            pose("Frame_head", X, [(0, 0), (6, 25), (30, 0)])],
        "AnimName_arrest": [pose("Frame_arm_left", Z, [(0, -20), (40, -20)]),
                            pose("Frame_arm_right", Z, [(0, 20), (40, 20)]),
                            pose("Frame_head", X, [(0, 20), (40, 20)])],
        "AnimName_knockdown1": [pose("Frame_hips", X, [(0, 0), (20, 60), (40, 90), (60, 90)])],
        "AnimName_knockdown2": [pose("Frame_hips", X, [(0, 90), (60, 90)])],
    }
    out = ""
    for name, tracks in sets.items():
        # Every set keys every frame, as exporters write them: units share one skeleton,
        # and a frame a set left alone would keep the pose another unit gave it.
        keyed = {t.split("{ ")[1].split(" }")[0] for t in tracks}
        end = max(int(line.strip().split(";")[0]) for t in tracks for line in t.splitlines()
                  if line.strip() and line.strip()[0].isdigit() and ";4;" in line)
        rest = [pose(n, X, [(0, 0), (end, 0)]) for n, _, _ in FRAMES if n not in keyed]
        out += "AnimationSet %s {\n%s}\n" % (name, "".join(tracks + rest))
    return out


# ---- pictures -----------------------------------------------------------------------

def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixels[y * w + x]) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp(path, w, h, pixels):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = b"".join(struct.pack("BBB", b, g, r) for r, g, b in pixels[y * w:(y + 1) * w])
        data += line + b"\x00" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def shadow():
    n = 64
    px = []
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2)
            px.append((0, 0, 0, int(170 * max(0.0, 1 - d) ** 1.5)))
    return n, n, px


def trail():
    w, h = 64, 16
    px = []
    for y in range(h):
        for x in range(w):
            c = int(255 * (x / (w - 1)) ** 0.7)
            px.append((c, c, min(255, c + 30)))
    return w, h, px


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, text in [("ball.x", ball()), ("sword1.x", sword()), ("tree01.x", tree()),
                       ("backGround.x", background()), ("unit01.x", unit()),
                       ("enemy01.x", unit(ENEMY_COLOURS))]:
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(text)
    png(os.path.join(out, "chara_shadow.png"), *shadow())
    bmp(os.path.join(out, "weaponLine.bmp"), *trail())


if __name__ == "__main__":
    main()
