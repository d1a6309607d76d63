// The grid map's random floors: the walls from the dungeon generator, the wall object
// from the map data's placement list, the lighting from the floor number.
#include <cmath>

#include "core/lua_state.h"
#include "core/package_index.h"
#include "world3d/dungeon_generator.h"
#include "world3d/map_simple_pty.h"
#include "world3d/scene_conf.h"

void C_MapSimplePty::GenerateDungeon(int32_t width, int32_t height, float size, int32_t kind, int32_t floor) {
  if (width < 1 || height < 1 || width > kMapGridMaxSide || height > kMapGridMaxSide || !(size > 0.0f) ||
      !std::isfinite(size))
    return;
  // Every wall cell names placement 1, so the list starts empty whatever the map held
  // before: appended after an earlier list, the wall object would stand at another index
  // and the walls would show that list's object, or nothing.
  ClearPlacements();
  if (mapDataName[0] != 0)
    if (lua_State* L = NewDataLuaState()) {
      RunLuaFile(L, mapDataName);
      ReadPlacementList(L);
      lua_close(L);
    }
  cellWidth = cellDepth = size;
  SizeGrids(width, height);
  DungeonLayout layout;
  GenerateDungeonLayout(&layout, width, height, kind);
  for (size_t i = 0; i < layout.cells.size(); ++i) wallGrid[i] = layoutCells[i] = objectGrid[i] = layout.cells[i];
  if (kind >= 0 && kind < kDungeonKindCount) {
    this->size = {width * cellWidth, 1.0f, height * cellDepth};
    minimum = {-this->size.x / 2, 0, -this->size.z / 2};
    maximum = {this->size.x / 2, 0, this->size.z / 2};
  }
  const DungeonLighting lit = LightDungeonFloor(floor);
  g_SceneConf.SetLight(&lit.light);
  g_SceneConf.SetAmbient(lit.ambient);
  g_SceneConf.SetFog(lit.fogColour, lit.fogStart, lit.fogEnd);
}
