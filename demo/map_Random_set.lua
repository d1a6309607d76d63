-- The demo's random floor: its models, map data and program. The light, ambient and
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
