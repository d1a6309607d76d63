// The battle's generators: the 128 spawners, area triggers and timers the scene owns and
// runs while the battle runs, the operations the scripts configure them through, and the
// events they start.
#include <cstdio>

#include "battle/random_floor.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/generate_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/debug_output.h"
#include "script/event_main.h"
#include "world3d/map_pty.h"

namespace {
// The generators' rays start this high over the map and reach this far, so they meet
// the ground anywhere on a map; a box of the scripts spans every height.
constexpr float kRayTop = 9999.9f, kRayLength = 99999.9f, kBoxSpan = 99999.9f;
}  // namespace

void C_SceneGame_Dummy::CreateGenerators() {
  DeleteGenerators();
  generators.reserve(kGeneratorCount);
  for (int32_t i = 0; i < kGeneratorCount; ++i) {
    auto* g = new C_GenerateChara();
    g->scene = this;
    g->number = i;
    generators.push_back(g);
  }
}

void C_SceneGame_Dummy::DeleteGenerators() {
  for (C_GenerateChara* g : generators) delete g;
  generators.clear();
}

void C_SceneGame_Dummy::StepGenerators() {
  for (C_GenerateChara* g : generators)
    if (g) g->Tick();
}

C_GenerateChara* C_SceneGame_Dummy::Generator(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(generators.size())) return nullptr;
  return generators[static_cast<size_t>(index)];
}

bool C_SceneGame_Dummy::GetGeneratorPos(int32_t index, float out[3]) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  if (out) {
    out[0] = g->centre.x;
    out[1] = g->centre.y;
    out[2] = g->centre.z;
  }
  return true;
}

bool C_SceneGame_Dummy::SetGeneratorItemTargetChara(int32_t index, CharaHandle handle) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  if (C_BaseChara* unit = GetCharaByHandle(handle)) g->spawnTarget = unit;
  return true;
}

bool C_SceneGame_Dummy::SetGeneratorItemActionPattern(int32_t index, int32_t pattern) {
  C_GenerateChara* g = Generator(index);
  if (g) g->actionPattern = pattern;
  return g != nullptr;
}

bool C_SceneGame_Dummy::SetGeneratorItemSubActionPattern(int32_t index, int32_t subPattern) {
  C_GenerateChara* g = Generator(index);
  if (g) g->subPattern = subPattern;
  return g != nullptr;
}

bool C_SceneGame_Dummy::SetGeneratorItemMaxLimit(int32_t index, int32_t limit) {
  C_GenerateChara* g = Generator(index);
  if (g) g->remaining = limit;
  return g != nullptr;
}

bool C_SceneGame_Dummy::SetGeneratorItemEnemyLevel(int32_t index, int32_t minimum, int32_t maximum) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  g->levelLow = minimum;
  g->levelHigh = maximum;
  return true;
}

bool C_SceneGame_Dummy::DeleteTriggerToGenerator(int32_t index) {
  C_GenerateChara* g = Generator(index);
  if (g) g->ClearTriggerCharas();
  return g != nullptr;
}

bool C_SceneGame_Dummy::RemoveGenerator(int32_t index) {
  C_GenerateChara* g = Generator(index);
  if (g) g->Reset();
  return g != nullptr;
}

bool C_SceneGame_Dummy::AddTriggerEnemyToGenerator(int32_t index) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  g->ClearTriggerCharas();
  // The pool slots themselves are watched, so enemies placed in them later count too.
  if (enemyPool)
    for (int32_t i = 0; i < kEnemyPoolSize; ++i) g->AddTriggerChara(&enemyPool[i]);
  return true;
}

bool C_SceneGame_Dummy::AddTriggerAllyToGenerator(int32_t index) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  g->ClearTriggerCharas();
  if (partyPool)
    for (int32_t i = 0; i < kPartyReachable; ++i) g->AddTriggerChara(&partyPool[i]);
  return true;
}

bool C_SceneGame_Dummy::AddTriggerCharaToGenerator(int32_t index, CharaHandle handle) {
  C_GenerateChara* g = Generator(index);
  C_BaseChara* unit = g ? GetCharaByHandle(handle) : nullptr;
  if (!unit) return false;
  g->AddTriggerChara(unit);
  return true;
}

bool C_SceneGame_Dummy::SetGenerator2D(int32_t index, const float at[2], float radius) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  // The sphere stands on the ground under the point. Where no ground lies under it (off
  // the map, or no map) there is no height to give it: the generator keeps what it had
  // rather than floating at an invented height, and the caller is told.
  m3d::Vec3 ground;
  float distance = 0;
  if (!map || !map->Ray({at[0], kRayTop, at[1]}, {0, -1, 0}, kRayLength, &distance, &ground)) {
    DebugPrintf("generator %d: no ground under (%g, %g); its area is unchanged\n", index, at[0], at[1]);
    return false;
  }
  g->SetSphereArea(ground, radius);
  return true;
}

bool C_SceneGame_Dummy::SetGeneratorRange2D(int32_t index, const float first[2], const float second[2]) {
  C_GenerateChara* g = Generator(index);
  if (!g) return false;
  g->SetBoxArea({first[0], kBoxSpan, first[1]}, {second[0], -kBoxSpan, second[1]});
  return true;
}

void C_SceneGame_Dummy::GetGroundPos2D(float out[2], float column, float row) {
  m3d::Vec3 p;
  if (map) map->GetCellCentre(&p, column, row);
  out[0] = p.x;
  out[1] = p.z;
}

void C_SceneGame_Dummy::StartBattleEvent(const char* file, const char* label) {
  if (!engine || !file) return;
  // The battle's script mostly waits (for a message, or for minutes) while the battle
  // runs: the new event must not inherit that wait, or it would start only when the old
  // one ran out. The scene's own event entries clear the waits the same way.
  engine->ClearWaits();
  engine->StartEvent(file, label ? label : "", this);
  // Whoever started it, a fresh event has no calling generator until one claims it.
  engine->mapEventGenerator = -1;
}

void C_SceneGame_Dummy::SetCallingGenerator(int32_t number) {
  if (engine) engine->mapEventGenerator = number;
}

void C_SceneGame_Dummy::PlaceFloorSpawner(int32_t group, const m3d::Vec3& point, const RandomFloorPlan& plan,
                                          int32_t interval) {
  C_GenerateChara* g = Generator(group);
  // A group without a generator gets no spawner; its share of the enemies is not moved
  // to another group.
  if (!g) return;
  const float at[2] = {point.x, point.z};
  // The point is a free cell's centre: where the ground ray meets nothing the spawner
  // still stands there, at the cell's own height.
  if (!SetGenerator2D(group, at, 1.0f)) g->SetSphereArea(point, 1.0f);
  // A count below 1 (a floor number below -19) would be no limit at all, and with the
  // floor's target below 1 too nothing would end the spawning: such a group holds none.
  if (plan.groupCounts[group] < 1) {
    g->Reset();
    return;
  }
  g->SetSpawnKinds(interval, plan.kinds);
  g->levelLow = plan.levelLow;
  g->levelHigh = plan.levelHigh;
  g->remaining = plan.groupCounts[group];
}
