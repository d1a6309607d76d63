// What the battle's script functions share: the scene they act on, found through the
// event engine that runs the script, and the reading of handles and positions.
#pragma once
#include <lua.hpp>

#include "chara3d/battle_services.h"
#include "platform/math3d/math3d.h"

class C_AnimeChara;
class C_BaseChara;
class C_BaseScene;

namespace battlescript {

// The scene of the running event engine; null without an engine or a scene.
C_BaseScene* EventScene();
// The battle services of that scene (the battle scene implements them); null in any other
// scene, where the battle functions do nothing.
BattleServices* EventBattle();
// The unit a handle argument names, or null when the handle (checked as an integer)
// resolves to no unit or there is no battle.
C_BaseChara* CheckUnit(lua_State* L, int index);
// The same for the functions that change a unit's AI: every unit a handle reaches is one.
C_AnimeChara* CheckAnimeUnit(lua_State* L, int index);
// A position from the numbers at `index` on, as the mode says: mode 0 reads world x, y, z,
// any other mode a grid column and row taken as the current map's cell centre (the
// origin while no map is loaded). The index after the position is returned through
// `next`.
m3d::Vec3 CheckPosition(lua_State* L, lua_Integer mode, int index, int* next);

// The four AI skill weights each as its share of their sum. Weights that share nothing
// out (all 0, or a sum that is no number) would divide by zero and leave the choice
// undefined: they become 0, meaning that no skill is used.
void ShareOutWeights(const float weights[4], float out[4]);

inline int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

}  // namespace battlescript
