/*
 * Geometry without shared state: each result depends on the arguments alone and comes back as a
 * return value or through an out pointer. The turn about the vertical goes to polar form with the
 * angle routine and back with sine and cosine. The segment tests work in double, and the quad
 * fillers expect room for six vertices.
 */
#include "core/geometry_2d.h"

#include <algorithm>
#include <cmath>

// Off the axes the result lies between -pi and pi, so a direction just beside straight down gives
// about -pi/2, not 3*pi/2. Sine and cosine don't mind; comparisons of angles do. A zero vector
// gives 0.
float GetAngle2D(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0.0f) {
    if (dy > 0.0f) return 1.5707964f;
    if (dy < 0.0f) return 4.712389f;
    return 0.0f;
  }
  if (dy == 0.0f) return dx > 0.0f ? 0.0f : 3.1415927f;
  return std::atan2(dy, dx);
}

float GetAngle2DInt(int x, int y) {
  return GetAngle2D(0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y));
}

float GetLength2DInt(int x, int y) {
  // Doubles, because int products overflow early: 50000 * 50000 is already past the int range.
  double dx = x, dy = y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void RotateXZ(const Vec3f* src, Vec3f* dst, float yaw) {
  if (!src || !dst) return;
  float theta = GetAngle2D(0.0f, 0.0f, src->x, src->z);
  float len = std::sqrt(src->x * src->x + src->z * src->z);
  float sx = std::cos(theta + yaw) * len;
  float sz = std::sin(theta + yaw) * len;
  dst->x = sx;  // src may be dst: both read before either is written
  dst->z = sz;
}

static Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static float Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool SweptSphereHit(const Vec3f& end1, const Vec3f& start1, const Vec3f& start2, float radius1,
                    float radius2, const Vec3f& end2) {
  Vec3f s = Sub(start1, start2);
  // Seen from sphere 2, sphere 1 starts at s and moves by m, so contact means d*t*t + 2*g*t + c =
  // 0. With s = (10, 0, 0), m = (-20, 0, 0) and r = 2: g = -200, d = 400, c = 96, disc = 1600,
  // roots 0.6 and 0.4.
  Vec3f m = Sub(Sub(end1, end2), s);
  float r = radius1 + radius2;
  float g = Dot(s, m);
  float d = Dot(m, m);
  float c = Dot(s, s) - r * r;
  if (d == 0.0f) return c <= 0.0f;  // same relative position all along
  float disc = g * g - d * c;
  if (disc < 0.0f) return false;
  float root = std::sqrt(disc);
  float t1 = (root - g) / d;
  if (t1 >= 0.0f && t1 <= 1.0f) return true;
  float t2 = (-g - root) / d;
  return t2 >= 0.0f && t2 <= 1.0f;
}

bool FootOfPerpendicular(double x1, double y1, double x2, double y2, double* footX, double* footY,
                         double px, double py) {
  double fx, fy;
  if (x2 != x1 && y2 != y1) {
    // The segment's line y = k*x + c meets the perpendicular y = q*x + f. For (0, 0)-(4, 4) and
    // point (0, 4), k = 1, q = -1, f = 4, c = 0 and the foot is (2, 2). The axis-parallel branches
    // avoid dividing by zero.
    double k = (y2 - y1) / (x2 - x1);
    double q = -1.0 / k;
    double f = py - q * px;
    double c = y1 - k * x1;
    fx = (f - c) / (k - q);
    fy = (k * f - c * q) / (k - q);
  } else if (x2 != x1) {
    fx = px;
    fy = y1;
  } else {
    // A zero-length segment lands here too and passes only when py equals y1.
    fx = x1;
    fy = py;
  }
  *footX = fx;
  *footY = fy;
  // Within the extent on both axes whichever way the segment runs, so that walls whose
  // x grows while y shrinks push units back like every other wall.
  bool inX = (x1 <= x2) ? (x1 <= fx && fx <= x2) : (x2 <= fx && fx <= x1);
  bool inY = (y1 <= y2) ? (y1 <= fy && fy <= y2) : (y2 <= fy && fy <= y1);
  return inX && inY;
}

bool SegmentIntersect(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                      double by2, double* x, double* y) {
  const double adx = ax2 - ax1, ady = ay2 - ay1, bdx = bx2 - bx1, bdy = by2 - by1;
  const double denom = adx * bdy - ady * bdx;
  if (denom == 0.0) return false;
  // Position along a, 0 at its start and 1 at its end: (0, 0)-(4, 0) against (2, -1)-(2, 1) gives
  // 4 / 8 = 0.5, so x = 2.
  const double t = ((bx1 - ax1) * bdy - (by1 - ay1) * bdx) / denom;
  const double cx = ax1 + t * adx, cy = ay1 + t * ady;
  constexpr double kSlack = 0.0001;
  auto within = [](double v, double e1, double e2) {
    return std::min(e1, e2) - kSlack <= v && v <= std::max(e1, e2) + kSlack;
  };
  if (!(within(cx, ax1, ax2) && within(cy, ay1, ay2) && within(cx, bx1, bx2) && within(cy, by1, by2))) return false;
  *x = cx;
  *y = cy;
  return true;
}

void SetQuadUV(gpu::ScreenVertex* v, float left, float top, float right, float bottom) {
  const float us[6] = {left, right, left, left, right, right};
  const float vs[6] = {top, top, bottom, bottom, top, bottom};
  for (int k = 0; k < 6; ++k) {
    v[k].u = us[k];
    v[k].v = vs[k];
  }
}

// Writes x and y only; the other vertex fields keep their values.
void SetQuadPos(gpu::ScreenVertex* v, float left, float top, float right, float bottom) {
  // Half a pixel off so that texel centres fall on pixel centres.
  const float xs[6] = {left, right, left, left, right, right};
  const float ys[6] = {top, top, bottom, bottom, top, bottom};
  for (int k = 0; k < 6; ++k) {
    v[k].x = xs[k] - 0.5f;
    v[k].y = ys[k] - 0.5f;
  }
}
