// The smallest placed thing of the 3D scenes: whether it is in play and where it stands.
// The particle emitters are built on it; the pool of the battle finds a free emitter by
// its active flag.
#pragma once
#include <cstdint>

#include "core/base_object.h"
#include "platform/math3d/math3d.h"

class C_Character : public C_BaseObject {
 public:
  uint8_t active = 0;
  m3d::Vec3 position;  // world units
};
