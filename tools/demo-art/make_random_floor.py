#!/usr/bin/env python3
"""Writes the demo's random battle floor, made from nothing:

  map_Random_set.lua    the random map set: the four file names, light, ambient and fog
                        (the floor's own lighting replaces them when it is generated)
  map_Random_prog.lua   its map program (Init and Execute, both empty)
  map_Random.lua        its map data: only the placement list is read, record 1 the wall
                        block that stands in every wall cell of a generated floor
  map_Random_floor.x    the ground of the largest floor (28 x 28 cells of 1.0), in a
                        checkerboard of two tones of slate; smaller floors lie on its middle
  map_Random_atari.x    the collision model: the same ground, so that units find it

The wall block itself is the demo battle map's map_wall01.x (make_battle_map.py).

usage: make_random_floor.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_battle_map import checker_floor, quads_mesh  # noqa: E402
from make_models import HEADER, material  # noqa: E402

SIDE = 28  # the largest floor the battle generates


def ground():
    return checker_floor(SIDE, ((0.52, 0.55, 0.60, 1.0), (0.42, 0.45, 0.50, 1.0)))


def atari():
    h = SIDE / 2
    quads = [((-h, 0, -h), (-h, 0, h), (h, 0, h), (h, 0, -h), 0)]
    return HEADER + quads_mesh("Atari", quads, [material((1, 1, 1, 1), texture="atb_kabe.bmp")])


MAP_DATA = """-- The demo's random floor: the generator reads only the placement list; record 1 is
-- the wall block it puts in every wall cell.
PlacementObjectName = {
\t"",
\t"map_wall01.x", 1, 1, 1, 1, 1.5, 0, 0, 0,
}
"""

MAP_SET = """-- The demo's random floor: its models, map data and program. The light, ambient and
-- fog below hold until the floor is generated, which lights it by its floor number.
mapModelFileName = "map_Random_floor.x"
mapAtariModelFileName = "map_Random_atari.x"
mapAtbFilename = "map_Random.lua"
mapProgFilename = "map_Random_prog.lua"
lightType = 2
lightDiffuseR = 0.8
lightDiffuseG = 0.8
lightDiffuseB = 0.8
lightSpecularR = 0.3
lightSpecularG = 0.3
lightSpecularB = 0.3
lightDirVecX = 1.0
lightDirVecY = -0.8
lightDirVecZ = 0.8
lightRange = 1000.0
AmbientColorR = 100
AmbientColorG = 100
AmbientColorB = 110
FogStartRange = 10.0
FogEndRange = 25.0
FogColorR = 60
FogColorG = 60
FogColorB = 70
"""

MAP_PROG = """-- The demo's random floor program: nothing to set up, nothing to do each frame.
function Init()
end

function Execute()
end
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, text in [("map_Random_set.lua", MAP_SET), ("map_Random_prog.lua", MAP_PROG), ("map_Random.lua", MAP_DATA),
                       ("map_Random_floor.x", ground()), ("map_Random_atari.x", atari())]:
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
