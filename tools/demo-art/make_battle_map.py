#!/usr/bin/env python3
"""Writes the demo's battle map, made from nothing:

  map_0000set.lua   the map set: the four file names, light, ambient colour and fog
  map_0000prog.lua  the map program: Init arms the ending, Execute sends "END_BATTLE" once
                    every enemy of the quota is down, "LOSE_BATTLE" once the party is
  3dVovoder.lua     the map programs' defaults (Init and Execute that do nothing)
  mapEventTable.lua the maps by number for a script's map jump (GetMapSceneConf)
  map_0000.lua      the map data: a 20 x 20 grid of 1.0 cells, walls round the edge and
                    a few inside, the wall block at placement index 1 in every wall cell
  map_floor.x       the floor the map draws: 20 x 20, two tones of stone in a checkerboard
  map_wall01.x      the wall block placed in the wall cells (1 x 1.5 x 1, centred)
  map_atari.x       the collision model: the floor and the four outer walls facing in
                    ("atb_kabe.bmp"), and an event face across the exit gap on the right
                    ("atb_event00.bmp")
  atb_kabe.bmp, atb_event00.bmp  the attribute textures the collision materials name

usage: make_battle_map.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_models import HEADER, bmp, box, material, mesh_block  # noqa: E402

SIDE = 20
# Row 0 is the far (largest z) edge, column 0 the left (smallest x); "X" is a wall.
LAYOUT = [
    "XXXXXXXXXXXXXXXXXXXX",
    "X..................X",
    "X..................X",
    "X...XXX......XXX...X",
    "X...X..........X...X",
    "X...X..........X...X",
    "X..................X",
    "X.......XXXX.......X",
    "X..................X",
    "X..................X",
    "X...................",
    "X...................",
    "X.......XXXX.......X",
    "X..................X",
    "X...X..........X...X",
    "X...X..........X...X",
    "X...XXX......XXX...X",
    "X..................X",
    "X..................X",
    "XXXXXXXXXXXXXXXXXXXX",
]


def quads_mesh(name, quads, materials):
    """quads: (a, b, c, d, material) with the face normal along (b - a) x (c - a)."""
    verts, faces, mats = [], [], []
    for a, b, c, d, m in quads:
        k = len(verts)
        verts += [a, b, c, d]
        faces += [(k, k + 1, k + 2), (k, k + 2, k + 3)]
        mats += [m, m]
    return mesh_block(name, verts, faces, mats, materials)


def checker_floor(side, colours):
    """A side x side floor of unit tiles in two alternating colours, centred on the origin."""
    h = side / 2
    quads = []
    for r in range(side):
        for c in range(side):
            x0, x1 = c - h, c + 1 - h
            z1, z0 = h - r, h - r - 1
            quads.append(((x0, 0, z0), (x0, 0, z1), (x1, 0, z1), (x1, 0, z0), (r + c) % 2))
    return HEADER + quads_mesh("Floor", quads, [material(colours[0]), material(colours[1])])


def floor():
    return checker_floor(SIDE, ((0.62, 0.60, 0.55, 1.0), (0.50, 0.52, 0.47, 1.0)))


def wall_block():
    # Centred on its origin: a prop of footprint 1 x 1 stands at its cell's centre.
    v, f = box((-0.5, 0.0, -0.5), (0.5, 1.5, 0.5))
    return HEADER + mesh_block("Wall", v, f, [0] * len(f), [material((0.45, 0.40, 0.36, 1.0))])


def atari():
    h = SIDE / 2
    w = 3.0
    quads = [
        ((-h, 0, -h), (-h, 0, h), (h, 0, h), (h, 0, -h), 0),  # floor
        ((-h, 0, -h), (-h, w, -h), (-h, w, h), (-h, 0, h), 0),  # left wall
        ((h, 0, h), (h, w, h), (h, w, -h), (h, 0, -h), 0),  # right wall
        ((h, 0, -h), (h, w, -h), (-h, w, -h), (-h, 0, -h), 0),  # near wall
        ((-h, 0, h), (-h, w, h), (h, w, h), (h, 0, h), 0),  # far wall
        # across the exit gap (rows 10 and 11, z 0 to -2) just inside the right wall
        ((h - 0.5, 0, 0), (h - 0.5, w, 0), (h - 0.5, w, -2), (h - 0.5, 0, -2), 1),
    ]
    return HEADER + quads_mesh("Atari", quads, [material((1, 1, 1, 1), texture="atb_kabe.bmp"),
                                                 material((1, 1, 1, 1), texture="atb_event00.bmp")])


def map_data():
    walls = [1 if ch == "X" else 0 for row in LAYOUT for ch in row]
    lines = ["-- The demo battle map: 20 x 20 cells of 1.0, walls round the edge and a few inside.",
             "GridCount_Width = %d;" % SIDE, "GridCount_Height = %d;" % SIDE,
             "GridSize_Width = 1.0;", "GridSize_Height = 1.0;",
             "PlacementObjectName = {", '\t"",', '\t"map_wall01.x", 1, 1, 1, 1, 1.5, 0, 0, 0,', "}"]
    for key, values in (("AtariData", walls), ("ObjectData", walls)):
        lines.append("%s = {" % key)
        for r in range(SIDE):
            lines.append("".join("%d," % v for v in values[r * SIDE:(r + 1) * SIDE]))
        lines.append("}")
    return "\n".join(lines) + "\n"


MAP_SET = """-- The demo battle map's set: its models, map data and program, light, ambient and fog.
mapModelFileName = "map_floor.x"
mapAtariModelFileName = "map_atari.x"
mapAtbFilename = "map_0000.lua"
mapProgFilename = "map_0000prog.lua"
lightType = 2
lightDiffuseR = 0.9
lightDiffuseG = 0.88
lightDiffuseB = 0.8
lightSpecularR = 0.3
lightSpecularG = 0.3
lightSpecularB = 0.3
lightDirVecX = 0.6
lightDirVecY = -1.0
lightDirVecZ = 0.4
lightRange = 1000.0
AmbientColorR = 120
AmbientColorG = 120
AmbientColorB = 130
FogStartRange = 12.0
FogEndRange = 30.0
FogColorR = 180
FogColorG = 190
FogColorB = 210
"""

MAP_PROG = """-- The demo battle map's program. The battle runs this file again before every Execute,
-- so the ending's guard keeps its value from the frame before.
g_DemoMapEnded = g_DemoMapEnded or 0

-- After the map has loaded: the battle has not ended yet.
function Init()
  g_DemoMapEnded = 0
end

-- Every frame: the battle is won when every enemy of the quota is down, and lost when no
-- member of the party can fight on. Each ending is sent once; the scene leaves the
-- battle at the next frame.
function Execute()
  if g_DemoMapEnded ~= 0 then
    return
  end
  if ScCheckAllEnemyDestroy() == 1 then
    g_DemoMapEnded = 1
    ScSendMessage("END_BATTLE")
  elseif ScCheckAllAllyEnableCombat() == 1 then
    g_DemoMapEnded = 1
    ScSendMessage("LOSE_BATTLE")
  end
end
"""

VOVODER = """-- What every map program starts from: the battle runs this file before the map's own
-- program, whose Init and Execute replace these.
function Init()
end

function Execute()
end
"""

# GetMapSceneConf(map number + 1): model, collision model, map data, light type, diffuse,
# specular, direction, range, ambient, fog start and end, fog colour (22 values).
MAP_EVENT_TABLE = """-- The battle maps by number, for a script's map jump: GetMapSceneConf is called with the
-- map number plus 1. Map 0 is the demo map by day, map 1 the same map at dusk.
local maps = {
  { "map_floor.x", "map_atari.x", "map_0000.lua", 2, 0.9, 0.88, 0.8, 0.3, 0.3, 0.3,
    0.6, -1.0, 0.4, 1000.0, 120, 120, 130, 12.0, 30.0, 180, 190, 210 },
  { "map_floor.x", "map_atari.x", "map_0000.lua", 2, 0.7, 0.45, 0.3, 0.2, 0.15, 0.1,
    -0.5, -0.6, 0.6, 1000.0, 70, 60, 80, 8.0, 24.0, 90, 60, 70 },
}

function GetMapSceneConf(n)
  local m = maps[n] or maps[1]
  return m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
         m[12], m[13], m[14], m[15], m[16], m[17], m[18], m[19], m[20], m[21], m[22]
end
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, text in [("map_0000set.lua", MAP_SET), ("map_0000prog.lua", MAP_PROG),
                       ("3dVovoder.lua", VOVODER), ("mapEventTable.lua", MAP_EVENT_TABLE), ("map_0000.lua", map_data()),
                       ("map_floor.x", floor()), ("map_wall01.x", wall_block()), ("map_atari.x", atari())]:
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(text)
    bmp(os.path.join(out, "atb_kabe.bmp"), 4, 4, [(128, 128, 128)] * 16)
    bmp(os.path.join(out, "atb_event00.bmp"), 4, 4, [(255, 0, 0)] * 16)


if __name__ == "__main__":
    main()
