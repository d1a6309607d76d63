-- The battle maps by number, for a script's map jump: GetMapSceneConf is called with the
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
