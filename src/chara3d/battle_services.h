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
