/*
 * Moves a page's pose over time along three independent tracks: a list of keyed tweens, a spline
 * path and a colour fade. The start functions only record targets and times in PageMotion; the
 * pose itself changes in UpdatePageMotion, which steps whichever tracks are running. Callers pass
 * the clock in as now, in milliseconds, and finishNow makes each running track land on its end
 * values in that same call. Keys or spline points must be added before StartMotion or StartSpline,
 * while a fade starts with one call.
 */
#include "gfx2d/layer_motion.h"

namespace {

// Callers divide only after checking elapsed < duration, which also rules out a zero duration.
float Fraction(uint32_t elapsedMs, uint32_t durationMs) { return float(elapsedMs) / float(durationMs); }

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

void EndKeys(PageMotion& m) {
  m.currentKey = -1;
  m.preparedKey = -1;
}

void StepKeys(PageMotion& m, PagePose& pose, uint32_t now, bool finishNow) {
  if (m.currentKey < 0 || m.currentKey >= kMotionKeyCount) {
    EndKeys(m);  // a prepared key without a current one: nothing left to run
    return;
  }
  if (finishNow) {
    // Jump to the last used key; its tween then completes at once below.
    for (int32_t k = kMotionKeyCount - 1; k >= m.currentKey; --k) {
      if (m.keys[k].used == 1) {
        m.currentKey = k;
        break;
      }
    }
  }
  const MotionKey& key = m.keys[m.currentKey];
  // The start pose is captured when a key is first stepped, so each tween begins wherever the page
  // then stands. preparedKey records which key that was done for.
  if (finishNow || m.preparedKey != m.currentKey) {
    m.targetX = key.x;
    m.targetY = key.y;
    m.targetZ = key.z;
    m.targetScaleX = key.scaleX;
    m.targetScaleY = key.scaleY;
    m.startX = pose.x;
    m.startY = pose.y;
    m.startZ = pose.z;
    m.startScaleX = pose.scaleX;
    m.startScaleY = pose.scaleY;
    m.keyStartMs = now;
    m.preparedKey = m.currentKey;
  }
  // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFFF0 and now 0x10 give 32
  // ms.
  const uint32_t elapsed = now - m.keyStartMs;
  if (elapsed < key.durationMs && !finishNow) {
    const float f = Fraction(elapsed, key.durationMs);
    pose.x = Lerp(m.startX, m.targetX, f);
    pose.y = Lerp(m.startY, m.targetY, f);
    pose.z = Lerp(m.startZ, m.targetZ, f);
    pose.scaleX = Lerp(m.startScaleX, m.targetScaleX, f);
    pose.scaleY = Lerp(m.startScaleY, m.targetScaleY, f);
    return;
  }
  pose.x = m.targetX;
  pose.y = m.targetY;
  pose.z = m.targetZ;
  pose.scaleX = m.targetScaleX;
  pose.scaleY = m.targetScaleY;
  // The next key is prepared on the next update, so time overshot here is not carried over, and a
  // run of zero-length keys takes one update each.
  ++m.currentKey;
  if (m.currentKey >= kMotionKeyCount || m.keys[m.currentKey].used != 1) EndKeys(m);
}

void StepSpline(PageMotion& m, PagePose& pose, uint32_t now, bool finishNow) {
  const uint32_t elapsed = now - m.splineStartMs;
  if (elapsed < m.splineMs && !finishNow && m.splinePath) {
    int32_t seg = 0;
    float f = 0.0f;
    const SplinePoint p = m.splinePath->Evaluate(Fraction(elapsed, m.splineMs), &seg, &f);
    pose.x = p.x;
    pose.y = p.y;
    // Scales run parallel to the points, so the segment and fraction found on the path also pick
    // the scale pair to blend.
    if (seg >= 0 && size_t(seg) + 1 < m.splineScales.size()) {
      pose.scaleX = Lerp(m.splineScales[seg].x, m.splineScales[seg + 1].x, f);
      pose.scaleY = Lerp(m.splineScales[seg].y, m.splineScales[seg + 1].y, f);
    }
    return;
  }
  if (!m.splinePoints.empty()) {
    pose.x = m.splinePoints.back().x;
    pose.y = m.splinePoints.back().y;
  }
  if (!m.splineScales.empty()) {
    pose.scaleX = m.splineScales.back().x;
    pose.scaleY = m.splineScales.back().y;
  }
  ResetSpline(m);
}

void StepFade(PageMotion& m, PagePose& pose, uint32_t now, bool finishNow) {
  // The clock starts at the first step rather than at the request, so time spent before that step
  // does not shorten the fade.
  if (m.fadeClockTaken == 0) {
    m.fadeStartMs = now;
    m.fadeClockTaken = 1;
  }
  const uint32_t elapsed = now - m.fadeStartMs;
  if (elapsed < m.fadeMs && !finishNow) {
    pose.colour = BlendColour(m.fadeStart, m.fadeTarget, elapsed, m.fadeMs);
    return;
  }
  pose.colour = m.fadeTarget;
  m.fadeRunning = 0;
  m.fadeClockTaken = 0;
}

}  // namespace

void ClearMotionKeys(PageMotion& m) {
  EndKeys(m);
  for (MotionKey& k : m.keys) k.used = 0;
}

// Takes the first free slot and returns false when all are used. Relative values are resolved
// against the pose at this call, not the previous key: from x = 100, two keys of +10 both aim at
// 110. z is absolute either way.
bool AddMotionKey(PageMotion& m, const PagePose& pose, int32_t relative, float x, float y, float z,
                  float scaleX, float scaleY, uint32_t timeMs) {
  for (MotionKey& k : m.keys) {
    if (k.used == 1) continue;
    k.used = 1;
    k.relative = 0;
    k.z = z;
    k.durationMs = timeMs;
    if (relative == 1) {
      k.x = x + pose.x;
      k.y = y + pose.y;
      k.scaleX = scaleX + pose.scaleX;
      k.scaleY = scaleY + pose.scaleY;
    } else {
      k.x = x;
      k.y = y;
      k.scaleX = scaleX;
      k.scaleY = scaleY;
    }
    return true;
  }
  return false;
}

void StartMotion(PageMotion& m, uint32_t now) {
  if (m.keys[0].used != 1) {
    EndKeys(m);
    return;
  }
  // Forces the first step to capture the start pose and restart the key clock.
  m.preparedKey = -1;
  m.currentKey = 0;
  m.keyStartMs = now;
}

// Blends each ARGB channel separately. Alpha 255 to 0 at 250 of 1000 ms gives 191.25, stored as
// 191.
uint32_t BlendColour(uint32_t start, uint32_t target, uint32_t elapsedMs, uint32_t durationMs) {
  if (durationMs == 0 || elapsedMs >= durationMs) return target;
  const float f = Fraction(elapsedMs, durationMs);
  uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const int s = int((start >> shift) & 0xFF);
    const int t = int((target >> shift) & 0xFF);
    int v = int(float(s) + float(t - s) * f);  // truncated toward zero
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    out |= uint32_t(v) << shift;
  }
  return out;
}

// Begins from the colour shown now, so replacing a running fade causes no jump. In that case
// fadeClockTaken is still 1 and the start time set here counts.
void FadeColour(PageMotion& m, const PagePose& pose, uint32_t argb, uint32_t timeMs, uint32_t now) {
  m.fadeTarget = argb;
  m.fadeStart = pose.colour;
  m.fadeMs = timeMs;
  m.fadeStartMs = now;
  m.fadeRunning = 1;
}

// The target keeps the present RGB, so a colour fade in progress stops at the shade it has
// reached.
void FadeAlpha(PageMotion& m, const PagePose& pose, uint8_t alpha, uint32_t timeMs, uint32_t now) {
  FadeColour(m, pose, uint32_t(alpha) << 24 | (pose.colour & 0x00FFFFFFu), timeMs, now);
}

void ResetSpline(PageMotion& m) {
  m.splineRunning = 0;
  m.splinePoints.clear();
  m.splineScales.clear();
  m.splinePath.reset();
}

// Seeds the path with the current pose, so one added point is enough for StartSpline.
void ClearSpline(PageMotion& m, const PagePose& pose) {
  ResetSpline(m);
  m.splinePoints.push_back(SplinePoint{pose.x, pose.y});
  m.splineScales.push_back(SplinePoint{pose.scaleX, pose.scaleY});
}

// Unlike keys, relative points build on the last point added: from x = 100, two of +10 give 110
// and 120.
void AddSplinePoint(PageMotion& m, const PagePose& pose, int32_t relative, float x, float y, float scaleX,
                    float scaleY) {
  if (relative == 1) {
    const SplinePoint at = m.splinePoints.empty() ? SplinePoint{pose.x, pose.y} : m.splinePoints.back();
    const SplinePoint sc =
        m.splineScales.empty() ? SplinePoint{pose.scaleX, pose.scaleY} : m.splineScales.back();
    x += at.x;
    y += at.y;
    scaleX += sc.x;
    scaleY += sc.y;
  }
  m.splinePoints.push_back(SplinePoint{x, y});
  m.splineScales.push_back(SplinePoint{scaleX, scaleY});
}

// With fewer than two points it returns false and leaves the spline state untouched.
bool StartSpline(PageMotion& m, uint32_t timeMs, uint32_t now) {
  if (m.splinePoints.size() < 2) return false;
  auto path = std::make_unique<SplinePath>();
  path->Build(int32_t(m.splinePoints.size()), m.splinePoints.data(), kSplineSamplesPerSegment);
  m.splinePath = std::move(path);
  m.splineMs = timeMs;
  m.splineStartMs = now;
  m.splineRunning = 1;
  return true;
}

void UpdatePageMotion(PageMotion& m, PagePose& pose, uint32_t now, bool finishNow) {
  if (m.preparedKey >= 0 || m.currentKey >= 0) StepKeys(m, pose, now, finishNow);
  // Runs after the keys, so the spline's x and y win when both are active; z comes from the keys
  // alone.
  if (m.splineRunning == 1) StepSpline(m, pose, now, finishNow);
  if (m.fadeRunning == 1) StepFade(m, pose, now, finishNow);
}

// patchClockTaken stays set at the end, so the caller must zero it before timing another patch. A
// zero patchMs is done on the first call.
float StepPatchClock(uint32_t& patchStartMs, uint8_t& patchClockTaken, uint32_t patchMs, uint32_t now,
                     bool finishNow, bool* done) {
  if (patchClockTaken == 0) {
    patchStartMs = now;
    patchClockTaken = 1;
  }
  const uint32_t elapsed = now - patchStartMs;
  if (elapsed < patchMs && !finishNow) {
    if (done) *done = false;
    return Fraction(elapsed, patchMs);
  }
  if (done) *done = true;
  return 1.0f;
}

// Bit 2 means fading, bit 4 moving by keys or spline; both together give 6.
int32_t MotionStateFlags(const PageMotion& m) {
  int32_t flags = 0;
  if (m.fadeRunning == 1) flags |= 2;
  if (m.preparedKey >= 0 || m.currentKey >= 0 || m.splineRunning == 1) flags |= 4;
  return flags;
}
