// 3D geometry helpers shared by the battle, the map and the model code: screen projection
// in both directions and turning one direction towards another.
#pragma once

#include "platform/math3d/math3d.h"

// The point through view and projection (world = identity) onto a viewport at (0, 0) of the
// given size with depth 0..1: out x, y in pixels (y down), z the depth.
void ProjectToScreen(m3d::Vec3& out, const m3d::Vec3& point, int viewportWidth,
                     int viewportHeight, const m3d::Mat4& view, const m3d::Mat4& projection);

// The back-buffer pixel (x, y) at depth 0..1 back to world space, through the screen of
// g_ScreenWidth x g_ScreenHeight, the inverse projection and the inverse view. False (out
// the origin) when the screen is empty or a matrix has no inverse.
bool ScreenToWorld(const m3d::Mat4& view, m3d::Vec3& out, float x, float y, float depth,
                   const m3d::Mat4& projection);

// Turns b towards a by fraction (at most 1) of the angle between them, about the axis b x a;
// the length of b is kept. A zero a or b leaves b as it is.
void TurnVectorToward(const m3d::Vec3& a, const m3d::Vec3& b, float fraction, m3d::Vec3& out);
