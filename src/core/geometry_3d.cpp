#include "core/geometry_3d.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"

using m3d::Mat4;
using m3d::Vec3;

void ProjectToScreen(Vec3& out, const Vec3& point, int viewportWidth, int viewportHeight,
                     const Mat4& view, const Mat4& projection) {
  m3d::Viewport vp;
  vp.width = static_cast<float>(viewportWidth);
  vp.height = static_cast<float>(viewportHeight);
  out = m3d::Project(point, vp, projection, view, Mat4{});
}

bool ScreenToWorld(const Mat4& view, Vec3& out, float x, float y, float depth,
                   const Mat4& projection) {
  out = Vec3{};
  float halfW = static_cast<float>(g_ScreenWidth) / 2, halfH = static_cast<float>(g_ScreenHeight) / 2;
  if (halfW == 0 || halfH == 0) return false;
  // The screen matrix maps clip x, y to pixels (x' = x W/2 + W/2, y' = -y H/2 + H/2); its
  // inverse is written out directly.
  Mat4 invScreen;
  invScreen.m[0][0] = 1 / halfW;
  invScreen.m[1][1] = -1 / halfH;
  invScreen.m[3][0] = -1;
  invScreen.m[3][1] = 1;
  Mat4 invProj, invView;
  if (!m3d::Inverse(projection, invProj) || !m3d::Inverse(view, invView)) return false;
  out = m3d::TransformCoord(Vec3{x, y, depth}, invScreen * invProj * invView);
  return true;
}

void TurnVectorToward(const Vec3& a, const Vec3& b, float fraction, Vec3& out) {
  out = b;
  Vec3 na = m3d::Normalize(a), nb = m3d::Normalize(b);
  if (m3d::LengthSq(na) == 0 || m3d::LengthSq(nb) == 0) return;
  fraction = std::min(fraction, 1.0f);
  // Rounding can push the dot product of two unit vectors past 1, where acos gives NaN.
  float angle = std::acos(std::clamp(m3d::Dot(na, nb), -1.0f, 1.0f)) * fraction;
  Vec3 axis = m3d::Cross(b, a);
  if (m3d::LengthSq(m3d::Normalize(axis)) == 0) {
    if (m3d::Dot(na, nb) > 0) return;  // already pointing at a
    // Opposite directions leave no plane to turn in; any axis across b will do. Turning
    // about the vertical keeps a level direction level.
    axis = m3d::Cross(b, std::fabs(nb.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0});
  }
  out = m3d::TransformNormal(b, m3d::RotationAxis(axis, angle));
}
