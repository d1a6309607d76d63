#!/usr/bin/env python3
"""Writes the demo's mesh effects, made from nothing: eight EffectInit files and the
low-poly animated .x models they name.

  EffectInit_0001.lua     fx_ring.x     a ground ring where an area blow lands (additive)
  EffectInit_0002.lua     fx_burst.x    the star of an attack skill (additive)
  EffectInit_0003.lua     fx_pillar.x   the green column of a support skill (normal alpha)
  EffectInit_Wind.lua     fx_wind.x     the twisting ribbon a wind bullet leaves (additive,
                                        textured with weaponLine.bmp, the texture scrolls)
  EffectInit_GrvHi_Ora.lua  fx_aura.x   a violet flame cone (additive)
  EffectInit_GrvHi_Spe.lua  fx_sphere.x a dark growing sphere that eats the light behind
                                        it (subtractive)
  EffectInit_zako0_at1.lua  fx_claw.x   three red claw marks of the small enemies (normal)
  EffectInit_StatusUp.lua   fx_arrows.x golden chevrons climbing around a unit (additive)

The battle's effect pass draws with lighting off, where a mesh shows its vertex colours,
so every model carries them (alpha included); flat shapes are written with both windings
because the pass leaves culling on. Each model has one set that moves an inner frame; the
keys count ticks of 1/4800 s, and an effect advances 0.6 ticks a frame, so 12 ticks are
20 frames.

usage: make_effects.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_models import HEADER, fmt, material, mesh_block, prism, sphere, quat  # noqa: E402


def both_sides(faces):
    return faces + [(a, c, b) for a, b, c in faces]


def vertex_colours(colours):
    rows = ",\n".join("  %d;%s;%s;%s;%s;;" % ((i,) + tuple(fmt(c) for c in rgba)) for i, rgba in enumerate(colours))
    return " MeshVertexColors {\n  %d;\n%s;\n }\n" % (len(colours), rows)


def texture_coords(uvs):
    rows = ",\n".join("  %s;%s;" % (fmt(u), fmt(v)) for u, v in uvs)
    return " MeshTextureCoords {\n  %d;\n%s;\n }\n" % (len(uvs), rows)


def key_track(frame, rotations=(), scales=(), positions=()):
    """One Animation of the frame: rotation keys (tick, axis, degrees), scale keys (tick,
    (x, y, z)) and position keys (tick, (x, y, z))."""
    s = " Animation {\n  { %s }\n" % frame
    if rotations:
        rows = ",\n".join("   %d;4;%s,%s,%s,%s;;" % ((t,) + tuple(fmt(c) for c in quat(a, d))) for t, a, d in rotations)
        s += "  AnimationKey {\n   0;\n   %d;\n%s;\n  }\n" % (len(rotations), rows)
    if scales:
        rows = ",\n".join("   %d;3;%s,%s,%s;;" % ((t,) + tuple(fmt(c) for c in v)) for t, v in scales)
        s += "  AnimationKey {\n   1;\n   %d;\n%s;\n  }\n" % (len(scales), rows)
    if positions:
        rows = ",\n".join("   %d;3;%s,%s,%s;;" % ((t,) + tuple(fmt(c) for c in v)) for t, v in positions)
        s += "  AnimationKey {\n   2;\n   %d;\n%s;\n  }\n" % (len(positions), rows)
    return s + " }\n"


IDENTITY = "1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0"


def model(name, verts, faces, colours, tracks, uvs=None, texture=None):
    """The mesh hangs in frame FX_<name>_move inside FX_<name>; the set moves the inner one."""
    extra = vertex_colours(colours) + (texture_coords(uvs) if uvs else "")
    mat = material((1.0, 1.0, 1.0, 1.0), 4.0, (0.0, 0.0, 0.0), texture)
    # Every normal points up: an effect glows alike from every side under the light
    # effect, and a face written with both windings would otherwise sum to no normal.
    body = mesh_block("FX_%s_mesh" % name, verts, faces, [0] * len(faces), [mat], normals=[(0, 1, 0)] * len(verts),
                      extra=extra)
    text = HEADER + "Frame FX_%s {\n FrameTransformMatrix { %s;; }\n" % (name, IDENTITY)
    text += " Frame FX_%s_move {\n  FrameTransformMatrix { %s;; }\n" % (name, IDENTITY)
    text += "".join("  " + line + "\n" for line in body.splitlines()) + " }\n}\n"
    text += "AnimationSet FX_%s_play {\n%s}\n" % (name, "".join(key_track("FX_%s_move" % name, **t) for t in tracks))
    return text


X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def spin(axis, period, steps=4):
    return [(round(period * i / steps), axis, 360.0 * i / steps) for i in range(steps + 1)]


def pulse(low, high, period):
    return [(0, (low,) * 3), (period // 2, (high,) * 3), (period, (low,) * 3)]


# ---- the shapes ---------------------------------------------------------------------

def ring():
    segs, r0, r1 = 16, 0.32, 0.5
    verts, colours, faces = [], [], []
    for s in range(segs):
        th = 2 * math.pi * s / segs
        verts += [(r0 * math.cos(th), 0.05, r0 * math.sin(th)), (r1 * math.cos(th), 0.05, r1 * math.sin(th))]
        colours += [(1.0, 0.75, 0.3, 0.6), (1.0, 0.45, 0.1, 1.0)]
    for s in range(segs):
        a, b = 2 * s, 2 * ((s + 1) % segs)
        faces += [(a, b, a + 1), (b, b + 1, a + 1)]
    return model("ring", verts, both_sides(faces), colours,
                 [dict(rotations=spin(Y, 24), scales=pulse(0.9, 1.15, 12))])


def burst():
    verts, colours, faces = [], [], []
    spikes = 8
    for plane in range(2):
        for s in range(spikes):
            th = 2 * math.pi * (s + 0.5 * plane) / spikes
            w = 0.35
            tip = (1.0 * math.cos(th), 1.0 * math.sin(th))
            l = (0.2 * math.cos(th + w), 0.2 * math.sin(th + w))
            r = (0.2 * math.cos(th - w), 0.2 * math.sin(th - w))
            base = len(verts)
            for x, y in (l, tip, r):
                verts.append((x, 0.8 + y, 0.0) if plane == 0 else (0.0, 0.8 + y, x))
            colours += [(1.0, 0.95, 0.5, 1.0), (1.0, 0.6, 0.1, 0.6), (1.0, 0.95, 0.5, 1.0)]
            faces.append((base, base + 1, base + 2))
    return model("burst", verts, both_sides(faces), colours,
                 [dict(rotations=spin(Z, 12), scales=pulse(0.8, 1.2, 8))])


def pillar():
    verts, faces, ring_of = prism((0, 0, 0), (0, 2.0, 0), 0.6, 0.45, 10, 2)
    # The tube without its caps: only the wall shows, seen from inside and outside.
    wall = [f for f in faces if not (ring_of[f[0]] == ring_of[f[1]] == ring_of[f[2]])]
    colours = [(0.4, 1.0, 0.5, 0.55 - 0.25 * r) for r in ring_of]
    return model("pillar", verts, both_sides(wall), colours,
                 [dict(rotations=spin(Y, 36), positions=[(0, (0, 0, 0)), (18, (0, 0.15, 0)), (36, (0, 0, 0))])])


def wind():
    turns, steps, radius, height, width = 2, 24, 0.3, 0.6, 0.12
    verts, colours, uvs, faces = [], [], [], []
    for i in range(steps + 1):
        t = i / steps
        th = 2 * math.pi * turns * t
        x, z, y = radius * math.cos(th), radius * math.sin(th), height * t
        verts += [(x, y, z), (x, y + width, z)]
        a = 0.9 * math.sin(math.pi * t)
        colours += [(0.7, 0.95, 1.0, a), (0.9, 1.0, 1.0, a)]
        uvs += [(t, 1.0), (t, 0.0)]
    for i in range(steps):
        a = 2 * i
        faces += [(a, a + 2, a + 1), (a + 1, a + 2, a + 3)]
    return model("wind", verts, both_sides(faces), colours, [dict(rotations=spin(Y, 8))], uvs, "weaponLine.bmp")


def aura():
    verts, faces, ring_of = prism((0, 0, 0), (0, 1.6, 0), 0.7, 0.15, 12, 3)
    wall = [f for f in faces if not (ring_of[f[0]] == ring_of[f[1]] == ring_of[f[2]])]
    colours = [(0.7, 0.3, 1.0, 0.9 - 0.3 * r) for r in ring_of]
    return model("aura", verts, both_sides(wall), colours,
                 [dict(rotations=spin(Y, 16), scales=[(0, (1, 1, 1)), (8, (1.05, 1.25, 1.05)), (16, (1, 1, 1))])])


def dark_sphere():
    v, _, f = sphere(0.8, 6, 10)
    verts = [(x, y + 0.8, z) for x, y, z in v]
    colours = [(0.6, 0.7, 0.5, 0.45) for _ in verts]
    return model("sphere", verts, f, colours, [dict(scales=pulse(0.9, 1.1, 10), rotations=spin(Y, 20))])


def claw():
    verts, colours, faces = [], [], []
    for k in range(3):
        x = -0.25 + 0.25 * k
        quad = [(x - 0.25, 1.3, 0.0), (x - 0.18, 1.3, 0.0), (x + 0.22, 0.3, 0.0), (x + 0.15, 0.3, 0.0)]
        base = len(verts)
        verts += quad
        colours += [(1.0, 0.15, 0.1, 0.2), (1.0, 0.15, 0.1, 0.2), (0.9, 0.05, 0.05, 1.0), (0.9, 0.05, 0.05, 1.0)]
        faces += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return model("claw", verts, both_sides(faces), colours,
                 [dict(positions=[(0, (0.0, 0.3, 0.4)), (6, (0.0, -0.1, 0.4)), (12, (0.0, 0.3, 0.4))])])


def arrows():
    verts, colours, faces = [], [], []
    for k in range(3):
        th = 2 * math.pi * k / 3
        cx, cz, y = 0.55 * math.cos(th), 0.55 * math.sin(th), 0.3 + 0.4 * k
        # A chevron pointing up, facing out from the unit.
        tx, tz = -math.sin(th), math.cos(th)
        pts = [(-0.3, 0.0), (0.0, 0.3), (0.3, 0.0), (0.3, -0.15), (0.0, 0.15), (-0.3, -0.15)]
        base = len(verts)
        for s, h in pts:
            verts.append((cx + tx * s, y + h, cz + tz * s))
            colours.append((1.0, 0.85, 0.3, 0.9))
        faces += [(base, base + 1, base + 4), (base, base + 4, base + 5), (base + 1, base + 2, base + 3),
                  (base + 1, base + 3, base + 4)]
    return model("arrows", verts, both_sides(faces), colours,
                 [dict(rotations=spin(Y, 30), positions=[(0, (0, 0, 0)), (30, (0, 0.6, 0))])])


# ---- the EffectInit files -----------------------------------------------------------

# File, model, then the keys that differ from a still white effect of unlimited life.
EFFECTS = [
    ("EffectInit_0001.lua", "fx_ring.x", ring, "a ground ring where an area blow lands",
     dict(AlphaType=1, Color=(1.0, 0.8, 0.5, 1.0), ColorMove=(-0.04, -0.05, -0.06, 0.0),
          MoveScale=(0.02, 0.0, 0.02), LifeTime=400)),
    ("EffectInit_0002.lua", "fx_burst.x", burst, "the star of an attack skill",
     dict(AlphaType=1, Color=(1.0, 1.0, 0.8, 1.0), ColorMove=(-0.02, -0.03, -0.04, 0.0),
          MoveScale=(0.015, 0.015, 0.015), Rotate=(0.0, 0.08, 0.0), LifeTime=600)),
    ("EffectInit_0003.lua", "fx_pillar.x", pillar, "the green column of a support skill",
     dict(AlphaType=0, Color=(1.0, 1.0, 1.0, 1.0), MoveScale=(0.004, 0.01, 0.004),
          Rotate=(0.0, 0.03, 0.0), LifeTime=900)),
    ("EffectInit_Wind.lua", "fx_wind.x", wind, "the twisting ribbon a wind bullet leaves",
     dict(AlphaType=1, Color=(0.8, 1.0, 1.0, 1.0), ColorMove=(-0.05, -0.05, -0.05, 0.0),
          MoveScale=(-0.01, 0.0, -0.01), Rotate=(0.0, 0.2, 0.0), TexMove=(0.03, 0.0, 0.0, 0.0), LifeTime=300)),
    ("EffectInit_GrvHi_Ora.lua", "fx_aura.x", aura, "a violet flame cone around a strong unit",
     dict(AlphaType=1, Color=(0.9, 0.6, 1.0, 1.0), Rotate=(0.0, 0.05, 0.0), LifeTime=1500)),
    ("EffectInit_GrvHi_Spe.lua", "fx_sphere.x", dark_sphere, "a dark growing sphere that eats the light",
     dict(AlphaType=2, Color=(1.0, 1.0, 1.0, 1.0), MoveScale=(0.01, 0.01, 0.01), Rotate=(0.0, 0.02, 0.0),
          LifeTime=1200)),
    ("EffectInit_zako0_at1.lua", "fx_claw.x", claw, "three red claw marks of the small enemies",
     dict(AlphaType=0, Color=(1.0, 1.0, 1.0, 1.0), LifeTime=350)),
    ("EffectInit_StatusUp.lua", "fx_arrows.x", arrows, "golden chevrons climbing around a unit",
     dict(AlphaType=1, Color=(1.0, 0.9, 0.6, 1.0), ColorMove=(-0.01, -0.01, -0.01, 0.0),
          Rotate=(0.0, 0.04, 0.0), LifeTime=1000)),
]


def init_file(name, model_name, about, k):
    lines = ["-- %s: %s. Made by tools/demo-art/make_effects.py." % (name, about),
             "-- Speeds are per 1/60 s frame; the life time is in ms."]

    def num(v):
        return fmt(v).rstrip("0").rstrip(".") if "." in fmt(v) else fmt(v)

    lines.append("g_ChaInit_AlphaType = %d" % k["AlphaType"])
    for c, v in zip("RGBA", k["Color"]):
        lines.append("g_ChaInit_Color%s = %s" % (c, num(v)))
    if "ColorMove" in k:
        for c, v in zip("RGBA", k["ColorMove"]):
            lines.append("g_ChaInit_ColorMove%s = %s" % (c, num(v)))
    if "MoveScale" in k:
        for c, v in zip("XYZ", k["MoveScale"]):
            lines.append("g_ChaInit_MoveScale_%s = %s" % (c, num(v)))
    rot = k.get("Rotate", (0.0, 0.0, 0.0))
    tex = k.get("TexMove", (0.0, 0.0, 0.0, 0.0))
    lines += ["g_ChaInit_AngleG = 0", "g_ChaInit_Range = 0.5", "g_ChaInit_MaxJumpPwr = 0", "g_ChaInit_FallG = 0",
              'g_ChaInit_XFileName = "%s"' % model_name]
    lines += ["g_ChaInit_Rotate_%s = %s" % (c, num(v)) for c, v in zip("XYZ", rot)]
    lines += ["g_ChaInit_TexMove%s = %s" % (c, num(v)) for c, v in zip(("UPos", "VPos", "UScale", "VScale"), tex)]
    lines += ["g_ChaInit_TexMoveLoop = 1", "g_ChaInit_LifeTime = %d" % k["LifeTime"],
              "g_ChaInit_Scale = { 1.0, 1.0, 1.0 }", "g_ChaInit_MaxAngleSpeed = { 0.1, 0.1, 0.1 }"]
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, model_name, make, about, keys in EFFECTS:
        with open(os.path.join(out, model_name), "w", newline="\n") as f:
            f.write(make())
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(init_file(name, model_name, about, keys))


if __name__ == "__main__":
    main()
