#!/usr/bin/env python3
"""Writes the demo's skill table skillSettings.lua, its skill effects skillEffect.lua
and the eleven party members charaInit_0000.lua .. charaInit_0010.lua, made from
nothing. Texts are code page 932, as the engine reads every data file.

The skill table is a flat list of rows of twelve values: name, shot code, kind, target
mode, reach, radius, learning cost, skill points, power, power rate, ailment or mode,
chance or grade. The effect table has, for each skill in order, a step count and that
many steps of five values: effect (a number picks a particle effect, a text names an
effect object), at the target or not, and an x, y, z offset.

usage: make_party.py OUTPUT_FOLDER
"""
import os
import sys

# name, shot code, kind, target mode, reach, radius, cost, points, power, rate, status, value
SKILLS = [
    ("斬り払い", 0, 0, 1, 2.0, -1, 10, 2, 12, 1.0, -1, 0),
    ("火の矢", 10, 0, 1, 12.0, -1, 20, 4, 18, 0.8, 0, 30),
    ("氷の礫", 11, 4, 1, 10.0, 1.5, 25, 5, 15, 0.7, 1, 25),
    ("守りの構え", 0, 1, 4, 0.0, -1, 15, 3, 0, 0.0, 1, 2),
    ("癒しの光", 0, 2, 0, 8.0, -1, 20, 6, 0.3, 0.0, 1, 0),
    ("力の歌", 0, 3, 0, 8.0, 3.0, 30, 6, 0, 0.0, 0, 2),
    ("目覚めの鈴", 0, 2, 0, 6.0, -1, 35, 8, 0.5, 0.0, 12, 0),
    ("雷撃", 12, 0, 3, 14.0, 2.5, 40, 10, 30, 1.2, 6, 20),
]
SPECIALS = [
    ("流星", 13, 5, 3, 20.0, 4.0, 0, 0, 80, 2.0, -1, 0),
    ("守護の翼", 0, 6, 3, 6.0, -1, 0, 0, 3, 0.0, -1, 0),
]
# Per skill in table order (ordinary, then specials): steps of
# (effect, at target, x, y, z); a number is a particle effect, a text an effect object.
EFFECTS = [
    [(1, 1, 0, 1, 0)],
    [(3, 1, 0, 1, 0), ("fx_fire.x", 1, 0, 0.5, 0)],
    [(4, 1, 0, 1, 0)],
    [],
    [(7, 1, 0, 0, 0)],
    [(8, 0, 0, 0, 0)],
    [(7, 1, 0, 0, 0), (9, 1, 0, 2, 0)],
    [("fx_thunder.x", 0, 0, 6, 0)],
    [(12, 0, 0, 0, 0), ("fx_meteor.x", 0, 0, 10, 0)],
    [(8, 1, 0, 1, 0)],
]

# name, level, exp, life, points, power, defense, quickness, speed, spirit,
# growth (exp, life, power, defense, quickness, speed, spirit as min/max pairs),
# ordinary skills (number, learned, required level), specials (number, learned)
MEMBERS = [
    ("リオ", 3, 40, 120, 20, 12, 8, 6, 5, 7,
     ((12, 18), (8, 12), (2, 4), (1, 3), (0.5, 1.5), (0.5, 1), (1, 2)),
     [(0, 1, 1), (3, 1, 1), (5, 0, 6), (7, 0, 12)], [(0, 0)]),
    ("ミナ", 2, 30, 90, 35, 7, 6, 8, 6, 12,
     ((10, 15), (5, 9), (1, 2), (1, 2), (1, 2), (0.5, 1), (2, 4)),
     [(4, 1, 1), (6, 0, 4), (2, 0, 5)], [(1, 0)]),
    ("ガルド", 4, 55, 160, 12, 15, 12, 4, 3, 4,
     ((14, 20), (10, 14), (2, 5), (2, 4), (0, 1), (0, 0.5), (0.5, 1)),
     [(0, 1, 1), (3, 0, 5)], []),
    ("セナ", 1, 20, 80, 25, 8, 5, 9, 8, 9,
     ((10, 14), (5, 8), (1, 3), (1, 2), (1, 2), (1, 2), (1, 3)),
     [(1, 1, 1), (2, 0, 3)], []),
]
REST = 11 - len(MEMBERS)


def lua_text(text):
    """A Lua string literal of code-page-932 bytes (every byte above 127 escaped)."""
    out = []
    for b in text.encode("cp932"):
        if b < 0x20 or b > 0x7E or b in (0x22, 0x5C):
            out.append("\\%d" % b)
        else:
            out.append(chr(b))
    return '"' + "".join(out) + '"'


def lua_value(v):
    if isinstance(v, str):
        return lua_text(v)
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def rows(table):
    return "\n".join("  " + ", ".join(lua_value(v) for v in row) + "," for row in table)


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("ascii"))


def main(folder):
    write(os.path.join(folder, "skillSettings.lua"),
          "-- The demo's skills, made by tools/demo-art/make_party.py. Twelve values a row:\n"
          "-- name, shot code, kind, target mode, reach, radius, learning cost, skill points,\n"
          "-- power, power rate, ailment or mode, chance or grade.\n"
          "g_SkillState = {\n" + rows(SKILLS) + "\n}\n"
          "g_SpecialState = {\n" + rows(SPECIALS) + "\n}\n")
    lines = []
    for steps in EFFECTS:
        values = [len(steps)] + [v for step in steps for v in step]
        lines.append("  " + ", ".join(lua_value(v) for v in values) + ",")
    write(os.path.join(folder, "skillEffect.lua"),
          "-- The demo's skill effects, made by tools/demo-art/make_party.py: per skill a\n"
          "-- step count, then the steps (effect, at target, x, y, z).\n"
          "g_SkillEffect = {\n" + "\n".join(lines) + "\n}\n")
    growth_keys = ["Exp", "MaxLife", "Power", "Defense", "Quickness", "Speed", "Spilit"]
    members = list(MEMBERS) + [("控え%d" % (i + 1), 1, 15, 60, 10, 5, 4, 4, 4, 4,
                                ((8, 12), (4, 7), (1, 2), (1, 2), (0, 1), (0, 1), (1, 2)),
                                [(0, 0, 2)], []) for i in range(REST)]
    for n, m in enumerate(members):
        name, level, exp, life, mp, power, defense, quick, speed, spirit, growth, skills, specials = m
        text = ["-- Party member %d of the demo, made by tools/demo-art/make_party.py." % n,
                "g_ChaInit_Name = %s" % lua_text(name),
                "g_ChaInit_Level = %d" % level,
                "g_ChaInit_Exp = %d" % exp,
                "g_ChaInit_MaxLife = %d" % life,
                "g_ChaInit_MaxMP = %d" % mp,
                "g_ChaInit_Power = %s" % lua_value(power),
                "g_ChaInit_Defense = %s" % lua_value(defense),
                "g_ChaInit_Quickness = %s" % lua_value(quick),
                "g_ChaInit_Speed = %s" % lua_value(speed),
                "g_ChaInit_Spilit = %s" % lua_value(spirit)]
        for key, (lo, hi) in zip(growth_keys, growth):
            text.append("g_ChaInit_%s_Add_Min = %s" % (key, lua_value(lo)))
            text.append("g_ChaInit_%s_Add_Max = %s" % (key, lua_value(hi)))
        # The battle unit's own keys; the rest comes from 3dVovoderChara.lua (make_units.py).
        text.append('g_ChaInit_XFileName = "unit01.x"')
        text.append("g_ChaInit_Scale = { 0.01, 0.01, 0.01 }")
        text.append("g_UsableSkillNo = { %s }" % ", ".join(lua_value(v) for s in skills for v in s))
        text.append("g_UsableSpecialNo = { %s }" % ", ".join(lua_value(v) for s in specials for v in s))
        write(os.path.join(folder, "charaInit_%04d.lua" % n), "\n".join(text) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
