// A battle map for the pointer tests and benchmarks: flat ground at height 0 (or none at
// all, as when the cursor points at the sky), walls wherever x is negative.
#pragma once
#include <cstdint>

#include "world3d/map_pty.h"

namespace battletest {

class FlatMap : public C_MapPty {
 public:
  bool ground = true;
  bool Ray(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
           m3d::Vec3* point) override {
    if (!ground || !(direction.y < 0) || origin.y < 0) return false;
    const float t = origin.y / -direction.y;
    if (t > maxDistance) return false;
    *distance = t;
    *point = origin + direction * t;
    point->y = 0;
    return true;
  }
  int32_t GetWallAt(const m3d::Vec3& p) override { return p.x < 0 ? 1 : 0; }
};

}  // namespace battletest
