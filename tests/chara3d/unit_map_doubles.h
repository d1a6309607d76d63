// Maps for the unit motion and AI tests: open ground at a height (or none, a pit), with
// upright boxes standing on it as walls of a chosen height, so a ray from a unit's feet
// and one from its jump height can see different walls; and the demo's kind of grid map
// built from a list of wall cells.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "chara3d/battle_services.h"
#include "world3d/map_simple_pty.h"

namespace unittest {

struct Box {
  m3d::Vec3 lo, hi;
};

class BoxMap : public MapQueries {
 public:
  explicit BoxMap(bool ground = true, float groundY = 0) : ground_(ground), groundY_(groundY) {}

  bool RayDown(const m3d::Vec3& from, float startOffset, float maxDistance, float* distance,
               m3d::Vec3* point) override {
    const float y = from.y + startOffset;
    float top = ground_ ? groundY_ : -1e30f;
    for (const Box& b : boxes)
      if (from.x >= b.lo.x && from.x <= b.hi.x && from.z >= b.lo.z && from.z <= b.hi.z && b.hi.y <= y)
        top = std::max(top, b.hi.y);
    if (top < -1e29f || y < top || y - top > maxDistance) return false;
    *distance = y - top;
    *point = {from.x, top, from.z};
    return true;
  }
  int32_t GetWallAt(const m3d::Vec3&) override { return 0; }
  // The nearest box the ray enters within maxDistance (slab test).
  bool RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance, int32_t*,
               int32_t) override {
    const m3d::Vec3 d = m3d::Normalize(direction);
    float best = maxDistance;
    bool hit = false;
    for (const Box& b : boxes) {
      float t0 = 0, t1 = maxDistance;
      const float o[3] = {origin.x, origin.y, origin.z}, v[3] = {d.x, d.y, d.z};
      const float lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
      bool miss = false;
      for (int k = 0; k < 3 && !miss; ++k) {
        if (v[k] == 0) {
          miss = o[k] < lo[k] || o[k] > hi[k];
          continue;
        }
        float a = (lo[k] - o[k]) / v[k], c = (hi[k] - o[k]) / v[k];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        miss = t0 > t1;
      }
      if (!miss && t0 <= best) {
        best = t0;
        hit = true;
      }
    }
    if (hit) *distance = best;
    return hit;
  }
  // A wall box across the x axis at x = at .. at + 0.2, height h, from z -5 to 5.
  void AddWallAcrossX(float at, float height) { boxes.push_back({{at, 0, -5}, {at + 0.2f, height, 5}}); }

  std::vector<Box> boxes;

 private:
  bool ground_;
  float groundY_;
};

// A 20 x 20 grid of 1.0 cells (x from -10 to 10, row 0 at z 10) with walls at the cells
// given as (column, row).
inline std::unique_ptr<C_MapSimplePty> GridMap(const std::vector<std::pair<int, int>>& walls) {
  auto m = std::make_unique<C_MapSimplePty>();
  MapTextData d;
  d.width = d.height = 20;
  d.cellWidth = d.cellDepth = 1.0f;
  d.hasWalls = true;
  d.walls.assign(400, 0);
  for (auto [c, r] : walls) d.walls[r * 20 + c] = 1;
  m->ApplyMapText(d);
  m->layoutSize[0] = m->layoutSize[1] = 20;
  return m;
}

// The centre of grid cell (column, row) of GridMap.
inline m3d::Vec3 CellCentre(int column, int row) { return {column - 9.5f, 0, 9.5f - row}; }

}  // namespace unittest
