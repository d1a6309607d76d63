// 2D geometry of the layout and the battle floor: angles, lengths, turns about the
// vertical axis, sphere sweeps, perpendicular feet and screen quads.
#pragma once
#include "platform/gpu/vertex_formats.h"

struct Vec3f {
  float x, y, z;
};

// Angle in radians of (x2 - x1, y2 - y1), with fixed results on the axes: straight down
// (dy < 0, dx = 0) is 3*pi/2, not -pi/2.
float GetAngle2D(float x1, float y1, float x2, float y2);
float GetAngle2DInt(int x, int y);
float GetLength2DInt(int x, int y);

// Turns the x/z part of src about the vertical axis by yaw into dst (length kept);
// dst->y is left alone. Nothing happens when either pointer is null.
void RotateXZ(const Vec3f* src, Vec3f* dst, float yaw);

// Whether a sphere moving from start2 to end2 and one moving from start1 to end1 touch
// at some t in [0, 1] (a root of the contact quadratic lies in [0, 1]). With no relative
// motion the distance never changes: they hit when they touch already.
bool SweptSphereHit(const Vec3f& end1, const Vec3f& start1, const Vec3f& start2, float radius1,
                    float radius2, const Vec3f& end2);

// Foot of the perpendicular from (px, py) to the line through the segment; true when the
// foot lies within the segment's extent on both axes, ends included.
bool FootOfPerpendicular(double x1, double y1, double x2, double y2, double* footX, double* footY,
                         double px, double py);

// Crossing point of the lines through segments a (ax1, ay1)-(ax2, ay2) and b; true when
// it lies within both segments' extents widened by 0.0001 on each axis, so that a line
// of sight grazing a wall's corner still counts as crossing it. Parallel lines (and
// zero-length segments) never cross: *x and *y are then left alone.
bool SegmentIntersect(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                      double by2, double* x, double* y);

// Fill the texture coordinates, or the positions (minus half a pixel), of a screen quad
// of two triangles in the vertex order (l,t) (r,t) (l,b) (l,b) (r,t) (r,b).
void SetQuadUV(gpu::ScreenVertex* v, float left, float top, float right, float bottom);
void SetQuadPos(gpu::ScreenVertex* v, float left, float top, float right, float bottom);
