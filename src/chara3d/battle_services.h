// What the 3D objects need of the battle around them: the scene's path-request lists and
// the map's ground and wall queries. The battle scene and the maps implement these, so
// objects and units run (and are tested) without a battle; an object with no scene or no
// map simply does without.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/effect/effect.h"
#include "platform/math3d/math3d.h"

class C_BaseChara;

class BattleServices {
 public:
  virtual ~BattleServices() = default;
  // The object waits for a path search, first or last in line.
  virtual void PrependPathRequest(C_BaseChara* object) = 0;
  virtual void AppendPathRequest(C_BaseChara* object) = 0;
  // The object wants no route any more: it leaves the waiting and the started requests,
  // and a search running for it is forgotten. A search running for another object goes
  // on, so that object still gets its route.
  virtual void CancelPathRequests(C_BaseChara* object) = 0;

  // What the battle units ask of the battle. Every body here is the answer of a battle
  // with nothing in it (no units, no effects, no sound), so a scene or a test double
  // replaces only what it has.
  // ---- the unit lists: sides 0 party, 1 guests, 2 enemies, 3 objects; null for none
  virtual const std::vector<C_BaseChara*>* UnitsOfSide(int32_t side) { return nullptr; }
  virtual C_BaseChara* GetCharaByHandle(int32_t handle) { return nullptr; }
  // The character number of the party member in slot 0..2, -1 none.
  virtual int32_t PartyMemberNumber(int32_t slot) { return -1; }
  // ---- spawns: a summon of the given character number; null when none could be placed
  virtual C_BaseChara* SummonChara(int32_t number, const m3d::Vec3& position, float angle, int32_t level) {
    return nullptr;
  }
  virtual void ReviveChara(C_BaseChara* unit, float share) {}
  // An enemy of the kind placed at the position: its handle, -1 when none was placed.
  virtual int32_t SetEnemy(const m3d::Vec3& position, int32_t kind, float angle, int32_t level) { return -1; }
  // ---- events the battle's objects start (the generators): the event file at the label,
  // and the generator the running event reads as the one that started it (-1 none)
  virtual void StartBattleEvent(const char* file, const char* label) {}
  virtual void SetCallingGenerator(int32_t number) {}
  // ---- hits and area effects
  virtual void ApplyHit(C_BaseChara* attacker, C_BaseChara* target, int32_t power, int32_t ailment,
                        int32_t ailmentRate) {}
  virtual void HitEffect(C_BaseChara* object, int32_t power) {}
  virtual void ApplyGuardInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t kind, float value,
                                float radius) {}
  virtual void ApplyBuffInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t kind, float value,
                               float radius) {}
  virtual void RecoverInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t flags, float share,
                             float radius) {}
  // ---- effects; the slot functions give the effect object's slot, -1 none; the starts
  // and the delete say whether anything was started or deleted
  virtual int32_t AddEffectChara(const char* file) { return -1; }
  virtual int32_t SetEffectObject(const char* file, const m3d::Vec3& position, float angle,
                                  const m3d::Vec3* offset) {
    return -1;
  }
  virtual int32_t SetEffectObjectAtChara(const char* file, C_BaseChara* unit, const m3d::Vec3* scale) {
    return -1;
  }
  virtual bool DeleteEffectObject(int32_t slot) { return false; }
  virtual bool StartEffectAtChara(int32_t number, C_BaseChara* unit) { return false; }
  virtual bool StartEffectAtPos(int32_t number, const m3d::Vec3& position) { return false; }
  virtual void BurstEffect(const m3d::Vec3& position, float radius) {}
  // ---- sounds and voices
  virtual void PlayBattleSE(int32_t kind) {}
  virtual void PlayBattleVoice(int32_t situation, C_BaseChara* unit) {}
  // A unit's own voice file on the voice channel of its party slot.
  virtual void PlayUnitVoice(int32_t slot, const char* file) {}
  // ---- the battle's state: 2 while it runs, 6 in a skill pause
  virtual int32_t GetBattleState() { return 0; }
  // A skill has gone off: a skill pause (state 6) gives way to the running battle.
  virtual void ResumeFromSkillPause() {}
  // The damage-over-time tick of burning and freezing, in ms.
  virtual int32_t SlipDamageTickMs() { return 2000; }
  // A party unit among the downed.
  virtual bool IsDowned(const C_BaseChara* unit) { return false; }
  // Three holders have a party unit: the battle turns its camera to it and warns.
  virtual void OnDeadlyHold(C_BaseChara* held) {}
  // The user volume of the voice channel of party slot 0..2.
  virtual int32_t VoiceVolume(int32_t slot) { return 0; }
  // ---- the occupancy grid of the path search: true where a unit stands
  virtual bool IsCellOccupied(int32_t column, int32_t row) { return false; }
};

class MapQueries {
 public:
  virtual ~MapQueries() = default;
  // A ray straight down from from + (0, startOffset, 0), at most maxDistance long: true
  // on a hit, with the distance from the ray's start and the point hit.
  virtual bool RayDown(const m3d::Vec3& from, float startOffset, float maxDistance, float* distance,
                       m3d::Vec3* point) = 0;
  // The map's wall value at a position.
  virtual int32_t GetWallAt(const m3d::Vec3& position) = 0;

  // What the battle units ask besides. Every body here is the answer of open ground with
  // no grid (nothing hit, no cell), so a map or a test double replaces only what it has.
  // A ray along direction (normalised by the map), at most maxDistance long: true when
  // something blocks it, with the distance.
  virtual bool RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                       int32_t* hitCount, int32_t countAll) {
    return false;
  }
  // The first wall crossed on the way from start to end: true with the point.
  virtual bool SegmentHit(m3d::Vec3* point, C_BaseChara* object, const m3d::Vec3& start, const m3d::Vec3& end,
                          float offset) {
    return false;
  }
  // The push that takes a sphere out of the walls; *event gets the event face touched (or -1).
  virtual bool SphereVsMap(m3d::Vec3* push, C_BaseChara* ignored, const m3d::Vec3& centre, float radius,
                           int32_t cell, int32_t* event, int32_t includeEvents) {
    if (event) *event = -1;
    return false;
  }
  // -1 for a position outside the collision cells.
  virtual int32_t CellIndex(const m3d::Vec3& p) { return -1; }
  // The open cell next to a wall position and the offset to it; -1 when there is none.
  virtual int32_t FindFreeNeighbour(const m3d::Vec3& p, int32_t* column, int32_t* row, float* dx, float* dz) {
    return -1;
  }
  // The layout grid: cells of a position, a cell's wall value (non-zero off the grid and
  // in walls), its centre, and {width, height} (null without a grid).
  virtual int32_t WorldXToColumn(float x) { return 0; }
  virtual int32_t WorldZToRow(float z) { return 0; }
  virtual int32_t GetCellWall(int32_t column, int32_t row) { return -1; }
  virtual void GetCellCentre(m3d::Vec3* out, float column, float row) {}
  virtual int32_t* GetLayoutSize() { return nullptr; }
};

// The matrices every object's shadow passes are given.
struct ShadowPassParams {
  m3d::Mat4 cameraView, cameraProjection, lightView, lightProjection, textureSpace;
  m3d::Vec3 eye, lightReference;
};

// Written by the follow camera every frame; read by objects, maps and the battle's drawing.
extern m3d::Mat4 g_ViewMatrix, g_ProjMatrix, g_RadarView, g_RadarProj;
// While 1 the world is drawn dimmed (behind a menu or a cut-in).
extern uint8_t g_DimWorld;
// The developers' view of hit spheres; no part of the game turns it on.
extern uint8_t g_ShowCollisionSpheres;
