// A placed prop: the shared debug ball, the viewer's background and the objects the grid
// maps place. Adds placement, sizing to a wanted extent, a footprint on the floor and an
// alpha-blended fixed-function draw.
#pragma once
#include "chara3d/fix_chara.h"

class C_OtherChara : public C_FixChara {
 public:
  C_OtherChara();
  ~C_OtherChara() override;  // gives the model back

  int32_t Update(const PadInput& input) override { return 0; }
  void Reset() override {}
  void Reserved4() override {}
  void Draw(uint8_t cull) override;

  int32_t ClearPlacement();
  // Kind 1 is the ball that shows hit spheres ("ball.x"), kind 2 the background
  // ("backGround.x"); another kind loads the model name already set. Returns 0.
  int32_t InitKind(int32_t kind, int32_t unused = 0);
  void SetPlacement(const m3d::Vec3& scale, const m3d::Vec3& position, float yaw);
  // Scale per axis so the model's box gets the size; a negative size, a model without
  // bounds or a flat axis of the box keep scale 1 on that axis.
  void SetScaleFromSize(float x, float y, float z);
  // A negative width or depth takes the model box's extent on x or z.
  void SetFootprint(float width, float depth);
  // Alpha-blended with a constant blend factor, for fading props out.
  void DrawFaded(uint32_t factor);

  int32_t propKind = 0;  // the kind InitKind was given
  float footprintWidth = 0, footprintDepth = 0;
  int32_t rotationMode = 0;

 private:
  void DrawSubsets(bool dim);
};

// The one ball prop the 3D scenes share to draw collision spheres.
extern C_OtherChara* g_BallProp;
