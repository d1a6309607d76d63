// Stands for scene_game_dummy_map.cpp (map loading and random floor) until it lands,
// and goes when it does: the map set's models, map data and lighting through the
// map-set stand-in, without random floors, map programs' Init or map jumps.
#include <cstdio>

#include "battle/map_set_standin.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "world3d/map_pty.h"
#include "world3d/scene_conf.h"

void C_SceneGame_Dummy::LoadBattleMap(const char* mapSetName) {
  defeatedCount = spawnedCount = timeLimit = battleTime = 0;
  enemyQuota = -1;
  std::snprintf(mapSettingName, sizeof mapSettingName, "%s", mapSetName ? mapSetName : "");
  const MapSetStandIn set = LoadMapSettingStandIn(mapSettingName);
  if (!set.hasNames || !map) return;
  std::snprintf(mapProgramName, sizeof mapProgramName, "%s", set.program.c_str());
  if (engine) std::snprintf(engine->mapFiles[3], sizeof engine->mapFiles[3], "%s", set.program.c_str());
  if (map->Create(0, set.model.c_str(), set.collisionModel.c_str(), set.mapData.c_str()) == 0) map->LoadLayoutLua();
  for (C_Camera* c : {camera, focusCamera})
    if (c) {
      c->fogStart = g_SceneConf.fogStart;
      c->fogEnd = g_SceneConf.fogEnd;
      c->fogColour = g_SceneConf.fogColour;
    }
}
