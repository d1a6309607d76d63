/*
 * Free functions for text, random numbers and 2D geometry. Several text routines return a pointer
 * into a buffer that their next call overwrites, so a caller must copy a result it wants to keep.
 * The random helpers all draw through NextRandom, so an extra draw anywhere shifts the numbers
 * every later caller gets. The geometry works on its arguments alone and keeps no state.
 */
#include "app/common_helpers.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/debug_out.h"
#include "platform/font/full_width.h"

void DebugPrintf(const char* format, ...) {
  char buf[2560];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  sys::WriteDebug(buf);
}

// ---- Text ----

static bool HighBit(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

void ReplaceAll(const std::string& pattern, std::string& text, const std::string& replacement) {
  if (pattern.empty()) return;
  const bool lead = HighBit(pattern[0]);
  size_t i = 0;
  while ((i = text.find(pattern, i)) != std::string::npos) {
    // With the bytes 'a', 0x83, 0x5C, a search for a backslash finds index 2, sees a high byte at
    // 1 and a plain one at 0, and moves on.
    if (i >= 2 && !lead && HighBit(text[i - 1]) && !HighBit(text[i - 2])) {
      ++i;  // would start on a trail byte: not a real match
      continue;
    }
    text.replace(i, pattern.size(), replacement);
    i += replacement.size();
  }
}

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
  if (separator.empty()) {
    if (!text.empty()) out.push_back(text);
    return;
  }
  size_t a = 0, b;
  while ((b = text.find(separator, a)) != std::string::npos) {
    out.push_back(text.substr(a, b - a));
    a = b + separator.size();
  }
  // Splitting "a,,b," at "," gives "a", "" and "b".
  if (a < text.size()) out.push_back(text.substr(a));
}

int CountUnderscores(const std::string& text) {
  int n = 0;
  for (char c : text)
    if (c == '_') ++n;
  return n;
}

char g_FullWidthBuffer[1024];

const char* ToFullWidth(const char* text) {
  std::memset(g_FullWidthBuffer, 0, sizeof g_FullWidthBuffer);
  // The limit is one below the buffer size, so the last byte stays zero from the memset and ends
  // the text.
  const std::string s = font::ToFullWidthCp932(text ? text : "", sizeof g_FullWidthBuffer - 1);
  std::memcpy(g_FullWidthBuffer, s.data(), s.size());
  return g_FullWidthBuffer;
}

int TruncToIntRange(double v) {
  // NaN fails both comparisons below and would reach the cast, so it is caught first. A double
  // holds both int limits exactly, so the cast only sees values strictly between them.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

const char* ToFullWidthDigits(int n) {
  static char buf[32];
  // The longest int, -2147483648, has 11 characters, which become 22 bytes and a terminator in
  // buf. For example, -12 becomes 81 7C 82 50 82 51.
  char digits[16];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  size_t o = 0;
  for (int k = 0; k < len; ++k) {
    if (digits[k] == '-') {
      buf[o++] = static_cast<char>(0x81);  // full-width minus
      buf[o++] = static_cast<char>(0x7C);
    } else {
      buf[o++] = static_cast<char>(0x82);
      buf[o++] = static_cast<char>(0x4F + (digits[k] - '0'));
    }
  }
  buf[o] = '\0';
  return buf;
}

const char* GetDirectoryPart(const char* path) {
  static std::string buf;
  buf = path ? path : "";
  size_t last = buf.find_last_of("\\/");
  if (last != std::string::npos) buf.resize(last + 1);
  return buf.c_str();
}

// ---- Random numbers ----

namespace {
uint32_t g_randState = 1;  // the run time's generator starts as if seeded with 1
std::function<int()> g_randSource;
}  // namespace

int NextRandom() {
  // While a source is set the generator's state stands still, and the mask keeps each draw within
  // 0..32767.
  if (g_randSource) return g_randSource() & 0x7FFF;
  // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 1 the next
  // state is 2745024, and the draw is 41.
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t seed) { g_randState = seed; }

void SetRandomSource(std::function<int()> source) { g_randSource = std::move(source); }

int RandInt(int n) {
  // r / 32768 is exact in double, so this equals (r * n) div 32768 for every int n.
  return static_cast<int>(NextRandom() / 32768.0 * n);
}

int RandRangeInt(int a, int b) {
  // No draw is taken here, so the sequence does not advance. Otherwise a = 5 and b = 2 give a span
  // of 4, and the top draw 32767 adds 3, reaching 5.
  if (b >= a) return b;
  return b + static_cast<int>(NextRandom() / 32768.0 * (static_cast<double>(a) - b + 1.0));
}

float RandRangeF(float a, float b) {
  if (!(a < b)) return a;
  return static_cast<float>(a + NextRandom() / 32768.0 * (static_cast<double>(b) - a + 1.0));
}

// ---- 2D geometry ----

float GetAngle2D(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (dx == 0.0f) {
    if (dy > 0.0f) return 1.5707964f;
    if (dy < 0.0f) return 4.712389f;
    return 0.0f;
  }
  if (dy == 0.0f) return dx > 0.0f ? 0.0f : 3.1415927f;
  // atan2 gives negative angles for dy < 0, so (1, -1) yields -pi/4 while straight down yields
  // 3*pi/2. Callers that compare angles must allow for both.
  return std::atan2(dy, dx);
}

float GetAngle2DInt(int x, int y) {
  return GetAngle2D(0.0f, 0.0f, static_cast<float>(x), static_cast<float>(y));
}

float GetLength2DInt(int x, int y) {
  // Squared as doubles, because an int square overflows from 46341 on.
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
  // Only the relative motion matters: the separation at time t is s + t * m, and contact means its
  // length equals r. With sphere 1 going from x = 0 to 10, sphere 2 resting at 5 and both radii 1,
  // g is -50, d is 100 and c is 21, so the roots are 0.7 and 0.3.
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
  // A segment parallel to an axis has no finite slope for itself or its normal, so it takes the
  // branches below. For (0,0)-(4,4) and the point (4,0), k is 1, q is -1 and f is 4, which puts
  // the foot at (2,2).
  if (x2 != x1 && y2 != y1) {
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

void SetQuadUV(gpu::ScreenVertex* v, float left, float top, float right, float bottom) {
  const float us[6] = {left, right, left, left, right, right};
  const float vs[6] = {top, top, bottom, bottom, top, bottom};
  for (int k = 0; k < 6; ++k) {
    v[k].u = us[k];
    v[k].v = vs[k];
  }
}

void SetQuadPos(gpu::ScreenVertex* v, float left, float top, float right, float bottom) {
  // Half a pixel off so that texel centres fall on pixel centres.
  const float xs[6] = {left, right, left, left, right, right};
  const float ys[6] = {top, top, bottom, bottom, top, bottom};
  for (int k = 0; k < 6; ++k) {
    v[k].x = xs[k] - 0.5f;
    v[k].y = ys[k] - 0.5f;
  }
}

// ---- Stand characters ----

int g_CharaDiffPosTable[kCharaDiffPosRows][2] = {};

void GetCharaDiffPos(const char* name, int* x, int* y) {
  int row = 0;
  for (int k = 0; k < kCharaDiffPosRows; ++k) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "st%02d", k);
    // Matches anywhere in the name, and the lowest number wins when several tags occur.
    if (name && std::strstr(name, tag)) {
      row = k;
      break;
    }
  }
  *x = g_CharaDiffPosTable[row][0];
  *y = g_CharaDiffPosTable[row][1];
}
