// The weapon the party and enemy units hold in the right hand: a sword mesh that follows
// a bone matrix, two hit spheres along the blade, and the strip of its swing trail.
#pragma once
#include "chara3d/fix_chara.h"

class C_Weapon : public C_FixChara {
 public:
  ~C_Weapon() override;

  void Reset() override;  // placement cleared, the model kept
  int32_t Update(const PadInput& input) override { return 0; }
  void Reserved4() override {}
  void Draw(uint8_t cull) override;
  void DrawCollisionSpheres() override;

  // Loads "sword1.x" and makes the trail strip. 0, -1 when the trail buffer cannot be
  // made, kFail when it cannot be filled; the sword itself is loaded and drawn all the same.
  int32_t Init();
  void AttachToBone(const m3d::Mat4& bone);

  int32_t weaponKind = 0;  // 0: the sword held in the hand
  gpu::VertexBuffer* trailBuffer = nullptr;
  gpu::Texture* trailTexture = nullptr;
  int32_t trailCount = 0;

 private:
  void ReleaseTrail();
};
