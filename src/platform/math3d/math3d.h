// Vectors, matrices, quaternions and the small geometry the 3D code is built on.
//
// Conventions (the stored models, cameras and effects all assume them):
// - row vectors: a point is transformed as v' = v * M, so the translation sits in row 3
//   and a chain of transforms reads left to right (Scaling * Rotation * Translation);
// - left-handed space: x right, y up, z into the screen; a positive angle turns clockwise
//   seen from the positive end of the axis: RotationY(pi/2) takes +x to -z, RotationX(pi/2)
//   takes +y to +z, RotationZ(pi/2) takes +x to +y;
// - clip depth runs 0 (near plane) to 1 (far plane); screen y grows downwards.
// Degenerate input never yields NaN: a zero vector normalises to zero, a singular matrix
// has no inverse (the call says so), a point at w = 0 transforms to the origin.
#pragma once

#include <cstddef>

namespace m3d {

constexpr float kPi = 3.14159265358979323846f;

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// x, y, z are the vector part, w the scalar part; (0, 0, 0, 1) is no rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

// a x + b y + c z + d = 0; (a, b, c) is the normal.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
};

// Row-major: m[row][column]; row 3 holds the translation.
struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// A screen rectangle in pixels with its depth range; y grows downwards.
struct Viewport {
  float x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

// --- vector arithmetic ---
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
inline Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float LengthSq(Vec2 a) { return Dot(a, a); }
inline float LengthSq(Vec3 a) { return Dot(a, a); }
inline float LengthSq(Vec4 a) { return Dot(a, a); }
float Length(Vec2 a);
float Length(Vec3 a);
float Length(Vec4 a);
// Unit vector in the same direction; the zero vector stays zero.
Vec2 Normalize(Vec2 a);
Vec3 Normalize(Vec3 a);
Vec4 Normalize(Vec4 a);
// a + (b - a) t, t not limited.
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec4 Lerp(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
Vec3 Minimize(Vec3 a, Vec3 b);  // per component
Vec3 Maximize(Vec3 a, Vec3 b);

// --- transforming vectors ---
// (x, y, z, 1) * M with the result divided by its w (the origin when w is 0).
Vec3 TransformCoord(Vec3 v, const Mat4& m);
// (x, y, z, 0) * M: directions and normals; no translation. (For normals under non-uniform
// scaling pass the inverse transpose.)
Vec3 TransformNormal(Vec3 v, const Mat4& m);
// (x, y, z, 1) * M, not divided.
Vec4 Transform(Vec3 v, const Mat4& m);
Vec4 Transform(Vec4 v, const Mat4& m);

// --- matrices ---
Mat4 operator*(const Mat4& a, const Mat4& b);  // apply a, then b
Mat4 Transpose(const Mat4& a);
float Determinant(const Mat4& a);
// False for a singular matrix (determinant 0, or an inverse beyond float range); out is
// then the identity.
bool Inverse(const Mat4& a, Mat4& out, float* determinant = nullptr);
Mat4 Translation(float x, float y, float z);
inline Mat4 Translation(Vec3 t) { return Translation(t.x, t.y, t.z); }
Mat4 Scaling(float x, float y, float z);
inline Mat4 Scaling(Vec3 s) { return Scaling(s.x, s.y, s.z); }
Mat4 RotationX(float angle);
Mat4 RotationY(float angle);
Mat4 RotationZ(float angle);
// About an axis through the origin (normalised here; a zero axis gives the identity).
Mat4 RotationAxis(Vec3 axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll);
Mat4 RotationQuat(Quat q);
// Scaling * RotationQuat * Translation: one key of an animation track.
Mat4 Compose(Vec3 scale, Quat rotation, Vec3 translation);

// View matrix: eye to the origin, the direction to the target onto +z, up roughly onto +y.
Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up);
// Projections map view-space z = zNear to depth 0 and z = zFar to depth 1.
Mat4 PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Mat4 PerspectiveLH(float width, float height, float zNear, float zFar);
Mat4 PerspectiveOffCenterLH(float left, float right, float bottom, float top, float zNear,
                            float zFar);
Mat4 OrthoLH(float width, float height, float zNear, float zFar);
Mat4 OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

// --- quaternions ---
// Rotation by a then by b, matching RotationQuat(a) * RotationQuat(b).
Quat operator*(Quat a, Quat b);
inline float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Normalize(Quat q);  // a zero quaternion becomes the identity
Quat Conjugate(Quat q);
Quat Inverse(Quat q);
Quat QuatRotationAxis(Vec3 axis, float angle);  // same turn as RotationAxis
Quat QuatFromMatrix(const Mat4& m);             // the rotation part (rows of unit length)
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
Quat Slerp(Quat a, Quat b, float t);

// --- planes ---
Plane PlaneFromPointNormal(Vec3 point, Vec3 normal);
// Through three points; the normal is normalise((b - a) x (c - a)).
Plane PlaneFromPoints(Vec3 a, Vec3 b, Vec3 c);
Plane Normalize(Plane p);
inline float PlaneDotCoord(Plane p, Vec3 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
inline float PlaneDotNormal(Plane p, Vec3 v) { return p.a * v.x + p.b * v.y + p.c * v.z; }
// Where the line through p1 and p2 meets the plane; false when it runs parallel.
bool PlaneIntersectLine(Plane p, Vec3 p1, Vec3 p2, Vec3& out);

// --- intersections ---
// Ray origin + t dir (t >= 0) against the triangle (both faces). On a hit: u and v are the
// barycentric weights of b and c (hit = a + u (b - a) + v (c - a)), distance is t, in units
// of dir's length.
bool IntersectTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 origin, Vec3 dir, float* u, float* v,
                       float* distance);
// Ray against a sphere: the first t >= 0 on its surface, 0 when the origin lies inside.
bool IntersectSphere(Vec3 centre, float radius, Vec3 origin, Vec3 dir, float* distance = nullptr);
// Ray against an axis-aligned box, as above.
bool IntersectBox(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 dir, float* distance = nullptr);
// Bounds of `count` points, `stride` bytes apart (the first three floats of each are x, y, z).
// The sphere's centre is the points' average, its radius the largest distance from it.
// Both return false for no points.
bool ComputeBoundingBox(const void* points, size_t count, size_t stride, Vec3& min, Vec3& max);
bool ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3& centre,
                           float& radius);

// --- screen ---
// Object space to the viewport: x, y in pixels (y down), z in minZ..maxZ.
Vec3 Project(Vec3 v, const Viewport& vp, const Mat4& projection, const Mat4& view,
             const Mat4& world);
// The reverse of Project; false when world * view * projection has no inverse.
bool Unproject(Vec3 v, const Viewport& vp, const Mat4& projection, const Mat4& view,
               const Mat4& world, Vec3& out);

}  // namespace m3d
