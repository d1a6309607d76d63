/*
 * Keeps an eye point circling or trailing a followed object and turns it into the view,
 * projection, billboard and radar matrices. Update turns the pad input into a yaw step and a
 * height, UpdateEye then moves the eye and publishes its position and direction, and Draw builds
 * the matrices from them, so they run in that order. A view that cannot be built leaves the
 * previous matrix in place.
 */
#include "chara3d/camera.h"

#include <cmath>

#include "chara3d/my_hierarchy.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "world3d/map_pty.h"

m3d::Mat4 g_BillboardMatrix, g_BillboardUprightMatrix;
m3d::Vec3 g_CameraEye, g_CameraViewDir{0, 0, 1};
float g_CameraYaw = 0;

namespace {

bool Finite(const m3d::Mat4& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// A view from eye to target, or false when there is none: the target on the eye, or the
// line of sight along the up axis, gives no direction to build the axes from, and the
// matrix would be all NaN.
bool LookAt(const m3d::Vec3& eye, const m3d::Vec3& target, const m3d::Vec3& up, m3d::Mat4* out) {
  const m3d::Vec3 d = target - eye;
  const float len = m3d::Length(d);
  // Written as negated comparisons so that a NaN length fails too. The second limit grows with
  // len, which makes it a test of the angle to up and not of the distance.
  if (!(len > 1e-6f) || !(m3d::Length(m3d::Cross(up, d)) > 1e-6f * len)) return false;
  const m3d::Mat4 m = m3d::LookAtLH(eye, target, up);
  if (!Finite(m)) return false;
  *out = m;
  return true;
}

// The eye sits at the origin, so the inverse is a pure rotation that turns flat pictures towards
// the camera. out is written only on success.
bool InverseLookAt(const m3d::Vec3& dir, const m3d::Vec3& up, m3d::Mat4* out) {
  m3d::Mat4 view, inv;
  if (!LookAt({0, 0, 0}, dir, up, &view) || !m3d::Inverse(view, inv) || !Finite(inv)) return false;
  *out = inv;
  return true;
}

}  // namespace

// The base starts rotationSpeed.y at 1, which UpdateEye would add to the yaw if it ran before the
// first Update.
C_Camera::C_Camera() {
  // The turn speed is the yaw speed, which only the turn input gives.
  rotationSpeed = {};
  up = {0, 1, 0};
}

// The frame factor is already in the yaw step, so UpdateEye adds it as it is. Full qAxis at factor
// 1 gives 0.03 radians, and full axis1X with it leaves 0.01. wAxis counts only while qAxis is 0.
int32_t C_Camera::Update(const PadInput& input) {
  const float dt = g_FrameFactor;
  float yawSpeed = 0;
  if (!directionMode) {
    if (input.qAxis != 0)
      yawSpeed = dt * (input.qAxis / 32767.0f) * 0.03f;
    else if (input.wAxis != 0)
      yawSpeed = -(dt * (input.wAxis / 32767.0f) * 0.03f);
    if (input.axis1X != 0) yawSpeed -= dt * (input.axis1X / 32767.0f) * 0.02f;
  }
  rotationSpeed.y = yawSpeed;
  if (input.axis2Y < 0) followHeight += dt * 0.03f;
  if (input.axis2Y > 0) followHeight -= dt * 0.03f;
  return 0;
}

m3d::Vec3 C_Camera::WantedEye(const m3d::Vec3& f) const {
  if (directionMode) {
    m3d::Vec3 w = f - direction * distance;
    w.y += followHeight;
    return w;
  }
  // At yaw 0 the eye stands on the +x side of the followed object.
  return {f.x + distance * std::cos(yaw), f.y + followHeight, f.z + distance * std::sin(yaw)};
}

int32_t C_Camera::UpdateEye(uint8_t skipCollision) {
  const float dt = g_FrameFactor;
  yaw += rotationSpeed.y;
  const m3d::Vec3 f = followed ? followed->position : m3d::Vec3{};
  wantedEye = WantedEye(f);
  if (snap) {
    snap = 0;
    position = wantedEye;
  } else {
    const m3d::Vec3 toWanted = wantedEye - position;
    const float d = m3d::Length(toWanted);
    if ((smooth || glideRequest) && d >= minApproach * dt && d > 0) {
      // Covers a fifth of the remaining way per unit of frame factor, capped by maxApproach: from
      // 10 away at factor 1 that is 2, or 1 with a cap of 1. Below minApproach the eye lands on
      // the spot and the glide request ends.
      const float step = std::min(d * dt * 0.2f, maxApproach * dt);
      if (step >= d) {
        position = wantedEye;
        glideRequest = 0;
      } else {
        position += toWanted * (step / d);
      }
    } else {
      glideRequest = 0;
      position = wantedEye;
    }
  }
  lookAt = {f.x, f.y + lookAtHeight, f.z};
  if (!skipCollision && wallMap) {
    m3d::Vec3 push;
    int32_t event = -1;
    // Done before the globals are published, so they hold the eye after the push; the next glide
    // also starts from there.
    if (wallMap->SphereVsMap(&push, this, position, 0.2f, wallMap->CellIndex(position), &event, 0)) position += push;
  }
  g_CameraYaw = yaw;
  g_CameraEye = position;
  // An eye on its look-at point has no view direction: the last one stays.
  const m3d::Vec3 view = lookAt - position;
  if (m3d::Length(view) > 1e-6f) g_CameraViewDir = m3d::Normalize(view);
  return -1;
}

void C_Camera::SnapBehindTarget() {
  // With rotation 0 the yaw is a quarter turn negative, which puts the eye at the object's z minus
  // distance.
  yaw = followed ? -followed->rotation.y - 1.5707964f : -1.5707964f;
  const m3d::Vec3 f = followed ? followed->position : m3d::Vec3{};
  wantedEye = WantedEye(f);
  position = wantedEye;
  lookAt = {f.x, f.y + lookAtHeight, f.z};
  snap = 0;
}

// Taken from the actual eye, so unlike yaw it reflects gliding and wall pushes.
float C_Camera::GetYawToTarget() const { return GetAngle2D(lookAt.x, lookAt.z, position.x, position.z); }

// The projection is written even when the view fails. The far plane lies 1% beyond the fog's end,
// 101 for 100, so geometry is cut off only past full fog.
bool C_Camera::ViewAndProjection(m3d::Mat4* view, m3d::Mat4* projection) const {
  *projection = m3d::PerspectiveFovLH(0.7853982f, aspect, 0.1f, fogEnd * 1.01f);
  return LookAt(position, lookAt, up, view);
}

void C_Camera::Draw(uint8_t) {
  // Where no view can be built the frame keeps the previous matrices.
  m3d::Mat4 view;
  if (ViewAndProjection(&view, &g_ProjMatrix)) g_ViewMatrix = view;
  if (g_Device) {
    g_Device->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_ViewMatrix));
    g_Device->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(g_ProjMatrix));
  }
  InverseLookAt(g_CameraViewDir, up, &g_BillboardMatrix);
  // Without the y part pictures turn only about the vertical. A view straight up or down leaves no
  // direction, and the last matrix stays.
  InverseLookAt({g_CameraViewDir.x, 0, g_CameraViewDir.z}, up, &g_BillboardUprightMatrix);
}

void C_Camera::SetRadarView() {
  const m3d::Vec3 f = followed ? followed->position : m3d::Vec3{};
  m3d::Mat4 view;
  // The sight line runs straight down from height 40, so +z serves as up; the usual up axis would
  // lie along it.
  if (LookAt({f.x, 40, f.z}, lookAt, {0, 0, 1}, &view)) g_RadarView = view;
  g_RadarProj = m3d::PerspectiveFovLH(0.4712389f, 1.0f, 1.0f, 60.0f);
  // The radar matrices are stored even without a device, since DrawRadarIconSized projects with
  // them.
  if (!g_Device) return;
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(m3d::Mat4{}));
  g_Device->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_RadarView));
  g_Device->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(g_RadarProj));
}
