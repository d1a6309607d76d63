#!/usr/bin/env python3
"""Writes the demo's battle unit files, made from nothing: the defaults every unit file
runs over (3dVovoderChara.lua), the enemies charaInit_1000.lua, charaInit_1001.lua and
charaInit_1004.lua (every enemy number without a file of its own falls back to 1004),
and charaInit_NULL.lua, the camera's marker. The party's files (charaInit_0000.lua ..
charaInit_0010.lua) are written by make_party.py, with the unit keys below.

The units use the demo's low-poly skinned figures of make_models.py: unit01.x for the
party, enemy01.x for the enemies. Both are 170 units tall and are drawn at 0.01.

usage: make_units.py OUTPUT_FOLDER
"""
import os
import sys

SHARED = """-- The defaults every battle unit file runs over, made by tools/demo-art/make_units.py.
-- Speeds are per 1/60 s frame; lengths in the map's units (a unit is 1.7 tall).
g_ChaInit_MaxSpeed = 0.06
g_ChaInit_MoveG = 0.006
g_ChaInit_AngleG = 0.02
g_ChaInit_Range = 0.4
g_ChaInit_MaxDmgTime = 800
g_ChaInit_DmgMovableTime = 400
g_ChaInit_MaxLife = 100
g_ChaInit_MaxJumpPwr = 0.12
g_ChaInit_FallG = 0.01
g_ChaInit_AtariMap_Range = 0.3
g_ChaInit_AtariVSCharaCount = 2
g_ChaInit_AtariVSChara0_Range = 0.3
g_ChaInit_AtariVSChara1_Range = 0.25
g_ChaInit_XFileName = "unit01.x"
g_ChaInit_Scale = { 0.01, 0.01, 0.01 }
g_ChaInit_MaxAngleSpeed = { 0.2, 0.2, 0.2 }
g_ChaInit_DirectVec = { 0, 0, 1 }
g_ChaInit_ViewOfsetPos = { 0, 1.2, 0 }
g_ChaInit_TraceCamPos = { 0, 1.5, -3 }
g_ChaInit_AtariMap_Pos = { 0, 0.5, 0 }
g_ChaInit_AtariVSChara0_Pos = { 0, 0.5, 0 }
g_ChaInit_AtariVSChara1_Pos = { 0, 1.2, 0 }
g_ChaInit_KnockBack_Attack = 1.0
g_ChaInit_KnockBack_Damage = 0.5
"""

# Three normal attack steps: wind-up, attacking, movable after, recovery (ms), cone
# cosine, reach, hit radius, ranged flag.
ATTACKS = [
    (300, 200, 100, 500, 0.6, 1.0, 0.3, 0),
    (250, 200, 100, 500, 0.6, 1.1, 0.3, 0),
    (350, 250, 150, 800, 0.5, 1.2, 0.4, 0),
]
ATTACK_KEYS = ["timeStartToAttack", "timeAttacking", "timeMovableAfter", "timeAttackAfter",
               "dotAttack", "distAttack", "rangeAttack", "isRangeAttack"]

# number, model, level, exp, life, power, defense, quickness, speed, spirit, pattern, skills
ENEMIES = [
    (1000, "enemy01.x", 1, 12, 60, 6, 3, 2, 1, 2, 1, []),
    (1001, "enemy01.x", 2, 20, 80, 8, 4, 3, 1, 3, 1, [(1, 1, 1)]),
    (1004, "enemy01.x", 1, 10, 50, 5, 3, 2, 1, 2, 0, []),
]


def attack_lines():
    out = []
    for step, values in enumerate(ATTACKS):
        for key, v in zip(ATTACK_KEYS, values):
            out.append("g_ChaInit_Attack%d_%s = %s" % (step, key, v))
    return out


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("ascii"))


def main(folder):
    write(os.path.join(folder, "3dVovoderChara.lua"), SHARED + "\n".join(attack_lines()) + "\n")
    for number, model, level, exp, life, power, defense, quick, speed, spirit, pattern, skills in ENEMIES:
        lines = ["-- Enemy %d of the demo, made by tools/demo-art/make_units.py." % number,
                 'g_ChaInit_XFileName = "%s"' % model,
                 "g_ChaInit_MaxSpeed = 0.045",
                 "g_ChaInit_MaxLife = %d" % life,
                 "g_ChaInit_Level = %d" % level,
                 "g_ChaInit_Exp = %d" % exp,
                 "g_ChaInit_Power = %d" % power,
                 "g_ChaInit_Defense = %d" % defense,
                 "g_ChaInit_Quickness = %d" % quick,
                 "g_ChaInit_Speed = %d" % speed,
                 "g_ChaInit_Spilit = %d" % spirit,
                 "g_ChaInit_NormalActionPattern = %d" % pattern]
        if skills:
            lines.append("g_UsableSkillNo = { %s }" % ", ".join(str(v) for s in skills for v in s))
        write(os.path.join(folder, "charaInit_%04d.lua" % number), "\n".join(lines) + "\n")
    write(os.path.join(folder, "charaInit_NULL.lua"),
          "-- The camera's marker, made by tools/demo-art/make_units.py: a unit without a model.\n"
          'g_ChaInit_XFileName = ""\n'
          "g_ChaInit_MaxLife = 1\n"
          "g_ChaInit_MaxSpeed = 0.1\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
