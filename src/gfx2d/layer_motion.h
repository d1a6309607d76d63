// The animations of one layer page that need no device: up to eight motion keys, a
// spline path and a colour fade. A page holds one PageMotion; the layer's page
// operations forward to the functions below with the page's placement (PagePose).
//
// Every tween records the millisecond clock (g_NowMs) when it starts and compares the
// present clock with it, so tweens follow wall-clock time and keep running while the
// game is frozen. Elapsed times are unsigned 32-bit differences, so a clock that wraps
// past 2^32 ms (about 49.7 days of uptime) does not stop or jump a tween.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx2d/spline_path.h"

constexpr int kMotionKeyCount = 8;
constexpr int32_t kSplineSamplesPerSegment = 10;

struct MotionKey {
  int32_t relative = 0;  // always stored as 0: relative keys are resolved when added
  float x = 0.0f, y = 0.0f, z = 0.0f, scaleX = 0.0f, scaleY = 0.0f;
  uint32_t durationMs = 0;
  uint8_t used = 0;  // free keys keep their last values; only this tells them apart
};

// The page values the animations drive, as references into the page, so a page keeps
// its own fields (x, y, z, scaleX, scaleY, colour) and the animations write them in
// place: PagePose pose{page.x, page.y, page.z, page.scaleX, page.scaleY, page.colour}.
struct PagePose {
  float& x;
  float& y;
  float& z;
  float& scaleX;
  float& scaleY;
  uint32_t& colour;  // ARGB
};

struct PageMotion {
  // Motion keys
  int32_t preparedKey = -1;  // key whose tween has been set up, -1 none
  int32_t currentKey = -1;   // key now running, -1 none
  MotionKey keys[kMotionKeyCount];
  // The tween of the current key
  float targetX = 0, targetY = 0, targetZ = 0;
  float startX = 0, startY = 0, startZ = 0;
  float targetScaleX = 0, targetScaleY = 0;
  float startScaleX = 0, startScaleY = 0;
  uint32_t keyStartMs = 0;
  // Colour fade
  uint32_t fadeTarget = 0, fadeStart = 0;  // ARGB
  uint32_t fadeMs = 0, fadeStartMs = 0;
  uint8_t fadeRunning = 0;
  uint8_t fadeClockTaken = 0;  // the start is taken again at the first update
  // Spline
  std::unique_ptr<SplinePath> splinePath;  // built when the spline starts
  uint32_t splineMs = 0, splineStartMs = 0;
  std::vector<SplinePoint> splinePoints;  // one entry per point
  std::vector<SplinePoint> splineScales;  // scale x, y per point
  uint8_t splineRunning = 0;
};

// ---- Motion keys ----

// Frees all eight keys and stops the motion.
void ClearMotionKeys(PageMotion& m);
// Takes the first free key; a ninth key is ignored (false). A relative key (relative = 1)
// adds the page's position and scale as they are now, when the key is added; z is
// always absolute.
bool AddMotionKey(PageMotion& m, const PagePose& pose, int32_t relative, float x, float y, float z,
                  float scaleX, float scaleY, uint32_t timeMs);
// Starts the motion at key 0 at time now. Without a key in slot 0 nothing starts: the
// slot would hold the stale values of an earlier motion and throw the page there.
void StartMotion(PageMotion& m, uint32_t now);

// ---- Colour fade ----

// Fades the page's colour from what it is now to argb over timeMs.
void FadeColour(PageMotion& m, const PagePose& pose, uint32_t argb, uint32_t timeMs, uint32_t now);
// The same towards the page's colour with only the alpha replaced (RGB kept).
void FadeAlpha(PageMotion& m, const PagePose& pose, uint8_t alpha, uint32_t timeMs, uint32_t now);
// Each of A, R, G, B from start towards target at elapsed / duration, truncated.
uint32_t BlendColour(uint32_t start, uint32_t target, uint32_t elapsedMs, uint32_t durationMs);

// ---- Spline ----

// Drops any path and its points (the path itself is released).
void ResetSpline(PageMotion& m);
// ResetSpline, then seeds the points with the page's present position and scale.
void ClearSpline(PageMotion& m, const PagePose& pose);
// Appends a point with its scale pair. relative = 1 adds the previous point's position
// and scale pair, so relative points accumulate; on an empty list they add the page's
// present values.
void AddSplinePoint(PageMotion& m, const PagePose& pose, int32_t relative, float x, float y, float scaleX,
                    float scaleY);
// Builds the path through the points and starts it at time now for timeMs (a running
// path is replaced). A path needs two points; with fewer nothing starts (false).
bool StartSpline(PageMotion& m, uint32_t timeMs, uint32_t now);

// ---- Per frame ----

// Advances motion keys, then the spline, then the colour fade, to time now. With
// finishNow each goes straight to its end: the last used key's target, the spline's
// last point and scale, the fade's target colour. When keys and a spline run at once
// the spline's position and scale win.
void UpdatePageMotion(PageMotion& m, PagePose& pose, uint32_t now, bool finishNow);

// The clock of a patch fade, which follows the colour fade's rule: the start is taken
// at the first step. Returns the progress 0..1 to blend at; *done is set when the fade
// has reached its end (also with finishNow or a duration of 0): the caller then blends
// at 1.0 and ends the fade.
float StepPatchClock(uint32_t& patchStartMs, uint8_t& patchClockTaken, uint32_t patchMs, uint32_t now,
                     bool finishNow, bool* done);

// State bits of the page: 2 while a colour fade runs, 4 while keys or a spline run.
// (The layer adds 2 for a running patch fade.)
int32_t MotionStateFlags(const PageMotion& m);
