// Stands for scene_game_dummy_map.cpp (map loading and random floor) until it lands,
// and goes when it does: the battle keeps the map-set name and loads no map.
#include <cstdio>

#include "battle/scene_game_dummy.h"

void C_SceneGame_Dummy::LoadBattleMap(const char* mapSetName) {
  defeatedCount = spawnedCount = timeLimit = battleTime = 0;
  enemyQuota = -1;
  std::snprintf(mapSettingName, sizeof mapSettingName, "%s", mapSetName ? mapSetName : "");
}
