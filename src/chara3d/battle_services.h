// What the 3D objects need of the battle around them: the scene's path-request lists and
// the map's ground and wall queries. The battle scene and the maps implement these, so
// objects and units run (and are tested) without a battle; an object with no scene or no
// map simply does without.
#pragma once
#include <cstdint>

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
