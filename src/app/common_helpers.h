// Small helpers shared by every subsystem: debug output, Shift-JIS text helpers,
// the random source and 2D geometry.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/vertex_formats.h"

// printf-style diagnostics through a 2560-byte buffer (longer texts are cut).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Text (code-page-932 byte strings) ----

// Replaces every occurrence of pattern in text, left to right. A match that would begin
// on the second byte of a two-byte character (pattern led by a single-byte character,
// the byte before the match a lead byte and the one before that not) is passed over.
// The search resumes after the inserted text, so a replacement that contains the
// pattern cannot make it run forever. An empty pattern changes nothing.
void ReplaceAll(const std::string& pattern, std::string& text, const std::string& replacement);

// Appends the pieces of text between separators to out. Empty pieces inside are kept;
// a trailing empty piece is not appended.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out);

// Number of '_' bytes.
int CountUnderscores(const std::string& text);

// Message text converted to full-width characters (ASCII to the full-width forms, the
// space to the ideographic space, half-width katakana to full-width ones) into
// g_FullWidthBuffer, which is cleared first. The result keeps whole characters only and
// is cut to fit the buffer with its terminating zero.
extern char g_FullWidthBuffer[1024];
const char* ToFullWidth(const char* text);

// A number truncated toward zero into an int, kept inside the int range: a wild value
// (from a setting, a slider or a script) must not become undefined behaviour on the
// cast. Not a number reads 0.
int TruncToIntRange(double v);

// n in decimal with full-width digits (two bytes each), in a static buffer the next call
// overwrites. A negative n gets a full-width minus in front.
const char* ToFullWidthDigits(int n);

// The path up to and including its last '\\' or '/'; a path without a separator is
// returned whole. Static buffer.
const char* GetDirectoryPart(const char* path);

// ---- Random numbers ----

// The engine's one random source: integers 0..32767. Dungeon floors and AI choices
// depend on its exact sequence: a 32-bit linear congruential generator
// x = x * 214013 + 2531011, giving (x >> 16) & 0x7FFF.
int NextRandom();
// Sets the generator state (start-up seeds it from the clock; tests and the harness
// seed it with fixed values).
void SeedRandom(uint32_t seed);
// Replaces the source for tests (each call returns one draw 0..32767); an empty
// function restores the generator.
void SetRandomSource(std::function<int()> source);

// trunc(r / 32768 * n): 0..n-1.
int RandInt(int n);
// b + trunc(r / 32768 * (a - b + 1)) when b < a, else b: an integer from b to a.
int RandRangeInt(int a, int b);
// a + r / 32768 * (b - a + 1) when a < b, else a. The span is one wider than b - a, so the
// result can exceed b by up to 1; the battle's float gains and effect angles are tuned
// with that span.
float RandRangeF(float a, float b);

// ---- 2D geometry ----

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

// Fill the texture coordinates, or the positions (minus half a pixel), of a screen quad
// of two triangles in the vertex order (l,t) (r,t) (l,b) (l,b) (r,t) (r,b).
void SetQuadUV(gpu::ScreenVertex* v, float left, float top, float right, float bottom);
void SetQuadPos(gpu::ScreenVertex* v, float left, float top, float right, float bottom);

// ---- Stand characters ----

// Expression offset per stand character "st00".."st14" (from scriptSettings.lua).
constexpr int kCharaDiffPosRows = 15;
extern int g_CharaDiffPosTable[kCharaDiffPosRows][2];

// Row of the first of "st00".."st14" that occurs in name (row 0 when none does).
void GetCharaDiffPos(const char* name, int* x, int* y);
