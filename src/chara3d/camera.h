// The follow camera of the 3D scenes: it orbits the followed object at a distance and a
// height under the turn input (or, in direction mode, stands behind it along a direction),
// approaches the wanted eye smoothly, keeps out of the map's walls, and every frame
// publishes the matrices, the billboard matrices, the eye, the view direction and the yaw
// that the units, the maps, the particles and the battle's drawing read.
#pragma once
#include <cstdint>

#include "chara3d/base_chara.h"

class C_MapPty;

class C_Camera : public C_BaseChara {
 public:
  C_Camera();
  ~C_Camera() override = default;

  void SetTarget(C_BaseChara* t) override { followed = t; }
  // The turn input: Q and W (or the first stick's x) turn, the second stick's y raises
  // and lowers the eye. Returns 0.
  int32_t Update(const PadInput& input) override;
  // The view and projection of the frame, and the billboard matrices.
  void Draw(uint8_t cull) override;
  // The matrices Draw sets; false (view untouched) where no view can be built.
  bool ViewAndProjection(m3d::Mat4* view, m3d::Mat4* projection) const;
  void Reset() override {}
  void Reserved4() override {}

  // One eye step; the map's walls are left out with skipCollision set. Returns -1.
  int32_t UpdateEye(uint8_t skipCollision);
  // Behind the followed object at once (after a map is loaded or jumped to).
  void SnapBehindTarget();
  float GetYawToTarget() const;
  // The radar's view from above, to the device and to g_RadarView and g_RadarProj.
  void SetRadarView();

  m3d::Vec3 lookAt;
  C_BaseChara* followed = nullptr;
  float distance = 2.2f;
  float spare = 1.0f;
  float yaw = 0;
  float followHeight = 1.5f, lookAtHeight = 0.7f;
  float viewWidth = 1024, viewHeight = 768;
  float aspect = 1.3333334f;
  m3d::Vec3 wantedEye;
  float maxApproach = 0.15f;  // largest eye movement per 1/60 s
  float minApproach = 0.01f;  // below this per 1/60 s the eye jumps
  uint8_t snap = 1, smooth = 1, glideRequest = 0;
  float fogStart = 1.0f, fogEnd = 30.0f;  // the far plane is 1.01 times the fog end
  uint32_t fogColour = 0xFFC8C8E6;
  C_MapPty* wallMap = nullptr;  // keeps the eye out of its walls
  uint8_t directionMode = 0;
  m3d::Vec3 direction;  // from the eye towards the followed object in direction mode

 private:
  m3d::Vec3 WantedEye(const m3d::Vec3& followedPos) const;
};

// Written by the camera every frame.
extern m3d::Mat4 g_BillboardMatrix, g_BillboardUprightMatrix;
extern m3d::Vec3 g_CameraEye, g_CameraViewDir;
extern float g_CameraYaw;
