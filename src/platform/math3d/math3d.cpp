/*
 * Vector, matrix, quaternion and plane arithmetic for a left-handed 3D pipeline, plus ray tests,
 * bounding volumes and the mapping between world and screen. Vectors are rows multiplied from the
 * left, so translation sits in row 3 and in a product the left factor acts first; the quaternion
 * product keeps the same order. The matrix builders fill in only the entries that differ from a
 * default Mat4, which has to be the identity, while the perspective ones start from Zero.
 * Degenerate input mostly yields a default value or false instead of NaN.
 */
#include "platform/math3d/math3d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace m3d {

float Length(Vec2 a) { return std::sqrt(LengthSq(a)); }
float Length(Vec3 a) { return std::sqrt(LengthSq(a)); }
float Length(Vec4 a) { return std::sqrt(LengthSq(a)); }

// The test len > 0 is also false for NaN, so a zero or NaN vector gives the default value instead
// of a division by zero. The Vec3 and Vec4 versions behave alike, and RotationAxis and
// QuatRotationAxis rely on the zero result to spot a missing axis.
Vec2 Normalize(Vec2 a) {
  float len = Length(a);
  return len > 0 ? a * (1.0f / len) : Vec2{};
}
Vec3 Normalize(Vec3 a) {
  float len = Length(a);
  return len > 0 ? a * (1.0f / len) : Vec3{};
}
Vec4 Normalize(Vec4 a) {
  float len = Length(a);
  return len > 0 ? a * (1.0f / len) : Vec4{};
}

// fmin and fmax return the other operand when one is NaN, so a stray NaN coordinate does not
// spread into a bounding box.
Vec3 Minimize(Vec3 a, Vec3 b) {
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
Vec3 Maximize(Vec3 a, Vec3 b) {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

// Row vector times matrix: each result component is the dot product of v with one column of m.
Vec4 Transform(Vec4 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0] + v.w * r[3][0],
          v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1] + v.w * r[3][1],
          v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2] + v.w * r[3][2],
          v.x * r[0][3] + v.y * r[1][3] + v.z * r[2][3] + v.w * r[3][3]};
}
Vec4 Transform(Vec3 v, const Mat4& m) { return Transform(Vec4{v.x, v.y, v.z, 1}, m); }

Vec3 TransformCoord(Vec3 v, const Mat4& m) {
  Vec4 r = Transform(v, m);
  // A point on the eye plane has no image; the origin keeps NaN and infinities out of
  // whatever the caller computes next.
  if (r.w == 0) return {};
  float inv = 1.0f / r.w;
  return {r.x * inv, r.y * inv, r.z * inv};
}

// With w = 0 the translation row drops out. The matrix is applied as it is, without inverse
// transpose or renormalising, so scaling changes the length of the result.
Vec3 TransformNormal(Vec3 v, const Mat4& m) {
  Vec4 r = Transform(Vec4{v.x, v.y, v.z, 0}, m);
  return {r.x, r.y, r.z};
}

// Transforming by a * b equals transforming by a and then by b.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

Mat4 Transpose(const Mat4& a) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

namespace {

// Cofactor expansion in double: the 3D code inverts view and projection matrices whose
// entries differ by orders of magnitude, and float cancellation shows up as jitter.
struct Cofactors {
  // The transposed cofactors (the adjugate), row-major; divided by det they are the inverse.
  double inv[16];
  double det;
};

Cofactors ComputeCofactors(const Mat4& a) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a.m[i / 4][i % 4];
  Cofactors c;
  double* inv = c.inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
           m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
           m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
           m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
           m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
            m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
           m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
           m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
            m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
            m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
           m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
           m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
            m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
            m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Row 0 of the matrix times column 0 of the adjugate, which is why the indices into inv step by
  // 4.
  c.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  return c;
}

}  // namespace

float Determinant(const Mat4& a) { return static_cast<float>(ComputeCofactors(a).det); }

// Scales the adjugate by 1 / det. The determinant is reported even when the inversion fails, and
// out then holds a default Mat4. The matrix a is not read after the cofactors are computed, so out
// may be the same object.
bool Inverse(const Mat4& a, Mat4& out, float* determinant) {
  Cofactors c = ComputeCofactors(a);
  if (determinant) *determinant = static_cast<float>(c.det);
  if (c.det == 0 || !std::isfinite(c.det)) {
    out = Mat4{};
    return false;
  }
  double invDet = 1.0 / c.det;
  Mat4 r;
  for (int i = 0; i < 16; ++i) {
    double v = c.inv[i] * invDet;
    // Near-singular input can overflow float; treat that as singular too.
    if (!std::isfinite(static_cast<float>(v))) {
      out = Mat4{};
      return false;
    }
    r.m[i / 4][i % 4] = static_cast<float>(v);
  }
  out = r;
  return true;
}

Mat4 Translation(float x, float y, float z) {
  Mat4 r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Mat4 Scaling(float x, float y, float z) {
  Mat4 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) picks row 1, which is (0, 0, 1).
// Likewise RotationY turns +z towards +x, and RotationZ turns +x towards +y.
Mat4 RotationX(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Mat4 r;
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Mat4 RotationY(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Mat4 r;
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Mat4 RotationZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  Mat4 r;
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// Rodrigues' formula on the normalised axis, so the axis may have any non-zero length; a zero axis
// means no rotation. For the axis (0, 0, 1) it reduces to RotationZ.
Mat4 RotationAxis(Vec3 axis, float angle) {
  Vec3 n = Normalize(axis);
  if (LengthSq(n) == 0) return Mat4{};
  float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Mat4 r;
  r.m[0][0] = t * n.x * n.x + c;
  r.m[0][1] = t * n.x * n.y + s * n.z;
  r.m[0][2] = t * n.x * n.z - s * n.y;
  r.m[1][0] = t * n.x * n.y - s * n.z;
  r.m[1][1] = t * n.y * n.y + c;
  r.m[1][2] = t * n.y * n.z + s * n.x;
  r.m[2][0] = t * n.x * n.z + s * n.y;
  r.m[2][1] = t * n.y * n.z - s * n.x;
  r.m[2][2] = t * n.z * n.z + c;
  return r;
}

// Roll is applied first, then pitch, then yaw; swapping factors changes the orientation.
Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll) {
  return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

// Expects a unit quaternion and does not normalise; another length would mix scale and skew into
// the result. Example: (0, 0, 0.7071, 0.7071) has zz = zw = 0.5, so row 0 becomes (0, 1, 0), the
// same as RotationZ at 90 degrees.
Mat4 RotationQuat(Quat q) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy + zw);
  r.m[0][2] = 2 * (xz - yw);
  r.m[1][0] = 2 * (xy - zw);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz + xw);
  r.m[2][0] = 2 * (xz + yw);
  r.m[2][1] = 2 * (yz - xw);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

// Same result as Scaling * RotationQuat * Translation without the two products. The scale
// multiplies whole rows, which makes it act along the object's own axes before the rotation.
Mat4 Compose(Vec3 scale, Quat rotation, Vec3 translation) {
  Mat4 r = RotationQuat(rotation);
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] *= s[i];
  r.m[3][0] = translation.x;
  r.m[3][1] = translation.y;
  r.m[3][2] = translation.z;
  return r;
}

// The camera axes go into the columns, which inverts the camera's rotation, and row 3 moves the
// eye to the origin. eye must differ from target and up must not be parallel to the view
// direction: otherwise a cross product or difference vanishes and the matrix is singular.
Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up) {
  Vec3 z = Normalize(target - eye);
  Vec3 x = Normalize(Cross(up, z));
  // z and x are perpendicular unit vectors, so their cross product needs no normalising.
  Vec3 y = Cross(z, x);
  Mat4 r;
  r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
  r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
  r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
  r.m[3][0] = -Dot(x, eye);
  r.m[3][1] = -Dot(y, eye);
  r.m[3][2] = -Dot(z, eye);
  return r;
}

namespace {

// Perspective matrices need m[3][3] = 0, which the default matrix does not give.
Mat4 Zero() {
  Mat4 r;
  std::memset(r.m, 0, sizeof r.m);
  return r;
}

}  // namespace

// The 1 in m[2][3] copies view z into w, so the later divide by w shrinks distant points. Depth
// runs from 0 at zNear to 1 at zFar: with 1 and 101, m[2][2] is 1.01 and m[3][2] is -1.01, so z =
// 1 gives 0 / 1 and z = 101 gives 101 / 101. zNear and zFar must differ.
Mat4 PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovY / 2);
  float xScale = yScale / aspect;
  Mat4 r = Zero();
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  r.m[2][2] = zFar / (zFar - zNear);
  r.m[2][3] = 1;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  return r;
}

// width and height are measured on the near plane, hence the factor zNear.
Mat4 PerspectiveLH(float width, float height, float zNear, float zFar) {
  Mat4 r = Zero();
  r.m[0][0] = 2 * zNear / width;
  r.m[1][1] = 2 * zNear / height;
  r.m[2][2] = zFar / (zFar - zNear);
  r.m[2][3] = 1;
  r.m[3][2] = zNear * zFar / (zNear - zFar);
  return r;
}

Mat4 PerspectiveOffCenterLH(float left, float right, float bottom, float top, float zNear,
                            float zFar) {
  Mat4 r = Zero();
  r.m[0][0] = 2 * zNear / (right - left);
  r.m[1][1] = 2 * zNear / (top - bottom);
  // These two terms multiply z, so after the divide by w they are a constant shift that puts left
  // and bottom at -1, right and top at 1.
  r.m[2][0] = (left + right) / (left - right);
  r.m[2][1] = (top + bottom) / (bottom - top);
  r.m[2][2] = zFar / (zFar - zNear);
  r.m[2][3] = 1;
  r.m[3][2] = zNear * zFar / (zNear - zFar);
  return r;
}

Mat4 OrthoLH(float width, float height, float zNear, float zFar) {
  Mat4 r;
  r.m[0][0] = 2 / width;
  r.m[1][1] = 2 / height;
  r.m[2][2] = 1 / (zFar - zNear);
  r.m[3][2] = zNear / (zNear - zFar);
  return r;
}

// w stays 1, so the shift sits in row 3 instead of row 2. With left 0 and right 800, x = 0 maps to
// -1 and x = 800 to 2 - 1 = 1.
Mat4 OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
  Mat4 r;
  r.m[0][0] = 2 / (right - left);
  r.m[1][1] = 2 / (top - bottom);
  r.m[2][2] = 1 / (zFar - zNear);
  r.m[3][0] = (left + right) / (left - right);
  r.m[3][1] = (top + bottom) / (bottom - top);
  r.m[3][2] = zNear / (zNear - zFar);
  return r;
}

Quat operator*(Quat a, Quat b) {
  // Hamilton product b a: a is applied first.
  return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
          b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
          b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
          b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat Normalize(Quat q) {
  float len = std::sqrt(Dot(q, q));
  if (!(len > 0)) return Quat{};
  float inv = 1.0f / len;
  return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quat Conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

// Conjugate over squared length, so it also holds for quaternions that are not of unit length; for
// unit ones Conjugate alone is enough.
Quat Inverse(Quat q) {
  float n = Dot(q, q);
  if (!(n > 0)) return Quat{};
  float inv = 1.0f / n;
  return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

// Half the angle goes in because the quaternion acts twice on a vector: 90 degrees about z gives
// (0, 0, 0.7071, 0.7071).
Quat QuatRotationAxis(Vec3 axis, float angle) {
  Vec3 n = Normalize(axis);
  if (LengthSq(n) == 0) return Quat{};
  float s = std::sin(angle / 2);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2)};
}

// Reads only the upper 3 x 3 part, which should be a pure rotation without scale. In each branch s
// is four times the component taken from the root, and the others follow from sums or differences
// of mirrored entries. The identity has trace 3, so s = 4 and w = 1.
Quat QuatFromMatrix(const Mat4& mat) {
  const auto& m = mat.m;
  float trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  // Take the square root of the largest of the four candidates so that the division below
  // never goes through a value near zero.
  if (trace > 0) {
    float s = std::sqrt(trace + 1) * 2;
    q.w = s / 4;
    q.x = (m[1][2] - m[2][1]) / s;
    q.y = (m[2][0] - m[0][2]) / s;
    q.z = (m[0][1] - m[1][0]) / s;
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    // A half turn about x has the diagonal (1, -1, -1), trace -1 and w = 0; here s = 4 and x = 1,
    // where dividing by w would fail.
    float s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q.w = (m[1][2] - m[2][1]) / s;
    q.x = s / 4;
    q.y = (m[0][1] + m[1][0]) / s;
    q.z = (m[2][0] + m[0][2]) / s;
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q.w = (m[2][0] - m[0][2]) / s;
    q.x = (m[0][1] + m[1][0]) / s;
    q.y = s / 4;
    q.z = (m[1][2] + m[2][1]) / s;
  } else {
    float s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q.w = (m[0][1] - m[1][0]) / s;
    q.x = (m[2][0] + m[0][2]) / s;
    q.y = (m[1][2] + m[2][1]) / s;
    q.z = s / 4;
  }
  // A matrix that is no rotation can put a negative number under the root; one NaN or infinite
  // component makes the sum non-finite.
  if (!std::isfinite(q.x + q.y + q.z + q.w)) return Quat{};
  return Normalize(q);
}

// Expects unit quaternions; the weights are sines of the partial angles, which keeps the turning
// speed constant in t.
Quat Slerp(Quat a, Quat b, float t) {
  float cosTheta = Dot(a, b);
  float sign = 1;
  if (cosTheta < 0) {  // q and -q are the same turn; go the short way
    cosTheta = -cosTheta;
    sign = -1;
  }
  float wa, wb;
  // This branch also catches a dot product rounded slightly above 1, for which acos would return
  // NaN.
  if (cosTheta > 0.9999f) {
    // Nearly the same rotation: sin(theta) underflows, a straight blend is exact enough.
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  // Only b is flipped, so after a flip t = 1 yields -b, the same rotation as b.
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

Plane PlaneFromPointNormal(Vec3 point, Vec3 normal) {
  return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}

// The normal follows (b - a) x (c - a), so swapping two points flips the plane. Collinear points
// give a zero normal.
Plane PlaneFromPoints(Vec3 a, Vec3 b, Vec3 c) {
  return PlaneFromPointNormal(a, Normalize(Cross(b - a, c - a)));
}

// d is scaled along with the normal, so the plane stays where it is and a*x + b*y + c*z + d
// becomes a signed distance.
Plane Normalize(Plane p) {
  float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
  if (!(len > 0)) return Plane{};
  float inv = 1.0f / len;
  return {p.a * inv, p.b * inv, p.c * inv, p.d * inv};
}

// Treats p1 and p2 as an endless line: t is not limited to the stretch between them. out is left
// alone when the line is parallel.
bool PlaneIntersectLine(Plane p, Vec3 p1, Vec3 p2, Vec3& out) {
  Vec3 dir = p2 - p1;
  float denom = PlaneDotNormal(p, dir);
  if (denom == 0) return false;
  float t = PlaneDotCoord(p, p1) / denom;
  // Minus, because t is the plane value at p1 over its change along dir. For the plane z = 0 with
  // p1.z = 2 and p2.z = 1, t = 2 / -1 = -2 and z = 2 - (-1)(-2) = 0.
  out = p1 - dir * t;
  return true;
}

// Moller-Trumbore test that accepts both faces, since det may have either sign. The hit is a + u *
// (b - a) + v * (c - a); distance counts in lengths of dir, and outputs are written only on a hit.
bool IntersectTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 origin, Vec3 dir, float* u, float* v,
                       float* distance) {
  Vec3 e1 = b - a, e2 = c - a;
  Vec3 p = Cross(dir, e2);
  float det = Dot(e1, p);
  if (det == 0) return false;  // ray parallel to the plane, or a degenerate triangle
  float inv = 1.0f / det;
  Vec3 s = origin - a;
  float bu = Dot(s, p) * inv;
  if (bu < 0 || bu > 1) return false;
  Vec3 q = Cross(s, e1);
  float bv = Dot(dir, q) * inv;
  if (bv < 0 || bu + bv > 1) return false;
  float t = Dot(e2, q) * inv;
  if (t < 0) return false;
  if (u) *u = bu;
  if (v) *v = bv;
  if (distance) *distance = t;
  return true;
}

bool IntersectSphere(Vec3 centre, float radius, Vec3 origin, Vec3 dir, float* distance) {
  Vec3 oc = origin - centre;
  float c = Dot(oc, oc) - radius * radius;
  if (c <= 0) {  // starts inside or on the surface
    if (distance) *distance = 0;
    return true;
  }
  float a = Dot(dir, dir);
  if (a == 0) return false;
  float b = Dot(oc, dir);
  if (b >= 0) return false;  // outside and heading away
  float disc = b * b - a * c;
  if (disc < 0) return false;
  // The smaller root is the entry point, in lengths of dir. Radius 1 at the origin, start z = -3,
  // dir z = 2: a = 4, b = -6, c = 8, disc = 4, so (6 - 2) / 4 = 1 and the hit is at z = -1.
  if (distance) *distance = (-b - std::sqrt(disc)) / a;
  return true;
}

// Narrows the interval [tNear, tFar] by each pair of box faces; an empty interval is a miss.
// Starting tNear at 0 rejects boxes behind the origin and gives distance 0 from inside.
bool IntersectBox(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 dir, float* distance) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {dir.x, dir.y, dir.z};
  const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
  const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};
  float tNear = 0, tFar = INFINITY;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces would divide by zero, so only its start position is checked.
    if (d[i] == 0) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) tNear = t1;
    if (t2 < tFar) tFar = t2;
    if (tNear > tFar) return false;
  }
  if (distance) *distance = tNear;
  return true;
}

namespace {

// stride is in bytes and the position must come first in each element; memcpy makes unaligned
// vertex data acceptable.
Vec3 PointAt(const void* points, size_t i, size_t stride) {
  Vec3 p;
  std::memcpy(&p, static_cast<const uint8_t*>(points) + i * stride, sizeof p);
  return p;
}

}  // namespace

bool ComputeBoundingBox(const void* points, size_t count, size_t stride, Vec3& min, Vec3& max) {
  if (!points || count == 0) return false;
  min = max = PointAt(points, 0, stride);
  for (size_t i = 1; i < count; ++i) {
    Vec3 p = PointAt(points, i, stride);
    min = Minimize(min, p);
    max = Maximize(max, p);
  }
  return true;
}

// Centres on the average of the points, so the sphere need not be the smallest: x = 0, 0, 3 gives
// centre 1 and radius 2, where 1.5 would do. Sums are kept in double so that large counts lose
// little precision.
bool ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3& centre,
                           float& radius) {
  if (!points || count == 0) return false;
  double sx = 0, sy = 0, sz = 0;
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = PointAt(points, i, stride);
    sx += p.x, sy += p.y, sz += p.z;
  }
  centre = {static_cast<float>(sx / count), static_cast<float>(sy / count),
            static_cast<float>(sz / count)};
  float r2 = 0;
  for (size_t i = 0; i < count; ++i) r2 = std::fmax(r2, LengthSq(PointAt(points, i, stride) - centre));
  radius = std::sqrt(r2);
  return true;
}

// Screen y grows downwards, hence 1 - c.y: c.y = 1 lands on the viewport's top edge, and c.x = 0
// in its middle.
Vec3 Project(Vec3 v, const Viewport& vp, const Mat4& projection, const Mat4& view,
             const Mat4& world) {
  Vec3 c = TransformCoord(v, world * view * projection);
  return {vp.x + (1 + c.x) * vp.width / 2, vp.y + (1 - c.y) * vp.height / 2,
          vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

// Reverses Project: viewport to clip range, then through the inverted product. v.z is a depth
// between minZ and maxZ, not a distance. An empty viewport or depth range is refused because it
// would divide by zero.
bool Unproject(Vec3 v, const Viewport& vp, const Mat4& projection, const Mat4& view,
               const Mat4& world, Vec3& out) {
  Mat4 inv;
  if (!Inverse(world * view * projection, inv)) return false;
  if (vp.width == 0 || vp.height == 0 || vp.maxZ == vp.minZ) return false;
  Vec3 c{2 * (v.x - vp.x) / vp.width - 1, 1 - 2 * (v.y - vp.y) / vp.height,
         (v.z - vp.minZ) / (vp.maxZ - vp.minZ)};
  out = TransformCoord(c, inv);
  return true;
}

}  // namespace m3d
