#include "gfx2d/layer_motion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A page's animated values, with the pose the animations see.
struct Page {
  float x = 0, y = 0, z = 0, scaleX = 1, scaleY = 1;
  uint32_t colour = 0xFFFFFFFF;
  PageMotion motion;
  PagePose Pose() { return PagePose{x, y, z, scaleX, scaleY, colour}; }
  void Update(uint32_t now, bool finish = false) {
    PagePose pose = Pose();
    UpdatePageMotion(motion, pose, now, finish);
  }
};

struct Expect {
  uint32_t now;
  float x, y, z, scaleX, scaleY;
  int32_t currentKey;
};

void CheckSteps(Page& page, const std::vector<Expect>& steps, const char* what) {
  for (const Expect& e : steps) {
    page.Update(e.now);
    EXPECT_NEAR(page.x, e.x, 1e-3) << what << " at " << e.now;
    EXPECT_NEAR(page.y, e.y, 1e-3) << what << " at " << e.now;
    EXPECT_NEAR(page.z, e.z, 1e-3) << what << " at " << e.now;
    EXPECT_NEAR(page.scaleX, e.scaleX, 1e-4) << what << " at " << e.now;
    EXPECT_NEAR(page.scaleY, e.scaleY, 1e-4) << what << " at " << e.now;
    EXPECT_EQ(page.motion.currentKey, e.currentKey) << what << " at " << e.now;
  }
}

TEST(LayerMotionKeys, KeysRunOneAfterAnotherOverTime) {
  Page page;
  AddMotionKey(page.motion, page.Pose(), 0, 100, 0, 4, 2, 3, 1000);
  AddMotionKey(page.motion, page.Pose(), 0, 100, 200, 4, 1, 1, 500);
  StartMotion(page.motion, 1000);
  EXPECT_EQ(MotionStateFlags(page.motion), 4);
  CheckSteps(page,
             {
                 {1000, 0, 0, 0, 1, 1, 0},         // key 0 prepared from where the page is
                 {1250, 25, 0, 1, 1.25f, 1.5f, 0},  // linear in elapsed time
                 {1999, 99.9f, 0, 3.996f, 1.999f, 2.998f, 0},
                 {2000, 100, 0, 4, 2, 3, 1},       // reached: on to key 1
                 {2100, 100, 0, 4, 2, 3, 1},       // key 1 starts when it is prepared
                 {2350, 100, 100, 4, 1.5f, 2, 1},
                 {2600, 100, 200, 4, 1, 1, -1},    // the last key ends the motion
                 {9000, 100, 200, 4, 1, 1, -1},
             },
             "two keys");
  EXPECT_EQ(page.motion.preparedKey, -1);
  EXPECT_EQ(MotionStateFlags(page.motion), 0);
}

// The clock is an unsigned 32-bit millisecond count; elapsed time is measured across
// its wrap.
TEST(LayerMotionKeys, ClockWrapsAround) {
  Page page;
  AddMotionKey(page.motion, page.Pose(), 0, 100, -100, 0, 1, 1, 1000);
  const uint32_t start = 0xFFFFFF38u;  // 200 ms before the wrap
  StartMotion(page.motion, start);
  CheckSteps(page, {{start, 0, 0, 0, 1, 1, 0}, {300, 50, -50, 0, 1, 1, 0}, {800, 100, -100, 0, 1, 1, -1}},
             "wrap");
}

TEST(LayerMotionKeys, RelativeKeysOffsetFromThePageWhenAdded) {
  Page page;
  page.x = 10;
  page.y = 20;
  AddMotionKey(page.motion, page.Pose(), 1, 5, 5, 3, 0.5f, 0.5f, 100);
  page.x = 100;
  page.y = 100;
  page.scaleX = 2;
  AddMotionKey(page.motion, page.Pose(), 1, 5, 5, 3, 0.5f, 0.5f, 100);
  AddMotionKey(page.motion, page.Pose(), 0, 5, 5, 3, 0.5f, 0.5f, 100);
  struct Case {
    float x, y, z, scaleX, scaleY;
  };
  const std::vector<Case> keys = {{15, 25, 3, 1.5f, 1.5f}, {105, 105, 3, 2.5f, 1.5f}, {5, 5, 3, 0.5f, 0.5f}};
  for (size_t i = 0; i < keys.size(); ++i) {
    const MotionKey& k = page.motion.keys[i];
    EXPECT_EQ(k.used, 1) << i;
    EXPECT_EQ(k.relative, 0) << i;
    EXPECT_FLOAT_EQ(k.x, keys[i].x) << i;
    EXPECT_FLOAT_EQ(k.y, keys[i].y) << i;
    EXPECT_FLOAT_EQ(k.z, keys[i].z) << i;
    EXPECT_FLOAT_EQ(k.scaleX, keys[i].scaleX) << i;
    EXPECT_FLOAT_EQ(k.scaleY, keys[i].scaleY) << i;
  }
}

TEST(LayerMotionKeys, ZeroDurationKeysCompleteOnePerUpdate) {
  Page page;
  AddMotionKey(page.motion, page.Pose(), 0, 50, 0, 0, 1, 1, 0);
  AddMotionKey(page.motion, page.Pose(), 0, 60, 70, 0, 1, 1, 0);
  StartMotion(page.motion, 10);
  CheckSteps(page, {{10, 50, 0, 0, 1, 1, 1}, {10, 60, 70, 0, 1, 1, -1}}, "duration 0");
}

TEST(LayerMotionKeys, NinthKeyIsIgnoredAndClearFreesAll) {
  Page page;
  for (int i = 0; i < kMotionKeyCount; ++i)
    EXPECT_TRUE(AddMotionKey(page.motion, page.Pose(), 0, float(i), 0, 0, 1, 1, 10));
  EXPECT_FALSE(AddMotionKey(page.motion, page.Pose(), 0, 99, 0, 0, 1, 1, 10));
  for (const MotionKey& k : page.motion.keys) EXPECT_NE(k.x, 99.0f);
  StartMotion(page.motion, 0);
  ClearMotionKeys(page.motion);
  EXPECT_EQ(page.motion.currentKey, -1);
  EXPECT_EQ(page.motion.preparedKey, -1);
  for (const MotionKey& k : page.motion.keys) EXPECT_EQ(k.used, 0);
  EXPECT_TRUE(AddMotionKey(page.motion, page.Pose(), 0, 42, 0, 0, 1, 1, 10));
  EXPECT_EQ(page.motion.keys[0].x, 42.0f);
}

// Slot 0 keeps the values of an earlier motion after a clear; starting without a new key
// must not throw the page there.
TEST(LayerMotionKeys, StartWithoutKeysMovesNothing) {
  Page page;
  AddMotionKey(page.motion, page.Pose(), 0, 500, 500, 0, 3, 3, 0);
  ClearMotionKeys(page.motion);
  StartMotion(page.motion, 0);
  EXPECT_EQ(MotionStateFlags(page.motion), 0);
  page.Update(100);
  EXPECT_EQ(page.x, 0.0f);
  EXPECT_EQ(page.scaleX, 1.0f);
}

TEST(LayerMotionFade, ChannelsTruncate) {
  struct Case {
    uint32_t start, target, elapsed, duration, expected;
  };
  const std::vector<Case> cases = {
      {0x00000000, 0xFF000000, 500, 1000, 0x7F000000},  // 127.5 -> 127
      {0xFFFFFFFF, 0x00000000, 500, 1000, 0x7F7F7F7F},  // falling: 127.5 -> 127, not 128
      {0x00000000, 0xFFFFFFFF, 999, 1000, 0xFEFEFEFE},  // never the target before the end
      {0xFF102030, 0x80102030, 250, 1000, 0xDF102030},  // 255 - 31.75 = 223.25
      {0x11223344, 0x11223344, 300, 1000, 0x11223344},
      {0x00000000, 0xFFFFFFFF, 0, 1000, 0x00000000},
      {0x00000000, 0xFFFFFFFF, 1000, 1000, 0xFFFFFFFF},
      {0x12345678, 0x9ABCDEF0, 0, 0, 0x9ABCDEF0},  // duration 0: the target
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendColour(c.start, c.target, c.elapsed, c.duration), c.expected)
        << std::hex << c.start << " -> " << c.target << " at " << std::dec << c.elapsed << "/" << c.duration;
}

// The start of a fade is taken again at its first update, and an alpha fade keeps RGB.
TEST(LayerMotionFade, AlphaFadeOverTime) {
  Page page;
  page.colour = 0x00123456;
  FadeAlpha(page.motion, page.Pose(), 255, 1000, 5000);
  EXPECT_EQ(page.motion.fadeTarget, 0xFF123456u);
  EXPECT_EQ(MotionStateFlags(page.motion), 2);
  struct Step {
    uint32_t now, colour;
    uint8_t running;
  };
  const std::vector<Step> steps = {
      {5100, 0x00123456, 1},  // clock taken here, not at 5000
      {5600, 0x7F123456, 1},
      {6099, 0xFE123456, 1},
      {6100, 0xFF123456, 0},
  };
  for (const Step& s : steps) {
    page.Update(s.now);
    EXPECT_EQ(page.colour, s.colour) << s.now;
    EXPECT_EQ(page.motion.fadeRunning, s.running) << s.now;
  }
  EXPECT_EQ(page.motion.fadeClockTaken, 0);
  EXPECT_EQ(MotionStateFlags(page.motion), 0);
}

TEST(LayerMotionFade, ZeroDurationAndWrapAround) {
  Page page;
  page.colour = 0xFF000000;
  FadeColour(page.motion, page.Pose(), 0x80FFFFFF, 0, 77);
  page.Update(77);
  EXPECT_EQ(page.colour, 0x80FFFFFFu);
  EXPECT_EQ(page.motion.fadeRunning, 0);

  page.colour = 0x00000000;
  FadeColour(page.motion, page.Pose(), 0xFF000000, 1000, 0);
  page.Update(0xFFFFFE0Cu);  // 500 ms before the wrap
  page.Update(0);
  EXPECT_EQ(page.colour, 0x7F000000u);
  page.Update(500);
  EXPECT_EQ(page.colour, 0xFF000000u);
}

TEST(LayerMotionSpline, PathAndScalesOverTime) {
  Page page;
  ClearSpline(page.motion, page.Pose());
  AddSplinePoint(page.motion, page.Pose(), 1, 100, 0, 1, 1);  // (100, 0), scale 2
  AddSplinePoint(page.motion, page.Pose(), 1, 0, 100, 0, 0);  // relative to the last point
  ASSERT_EQ(page.motion.splinePoints.size(), 3u);
  EXPECT_EQ(page.motion.splinePoints[2].x, 100.0f);
  EXPECT_EQ(page.motion.splinePoints[2].y, 100.0f);
  EXPECT_EQ(page.motion.splineScales[2].x, 2.0f);
  ASSERT_TRUE(StartSpline(page.motion, 1000, 0xFFFFFF9Cu));  // 100 ms before the wrap
  EXPECT_EQ(MotionStateFlags(page.motion), 4);
  struct Step {
    uint32_t now;
    float x, y, scale;
    uint8_t running;
  };
  // Positions are those of the natural spline through the three points (scipy, as in the
  // spline tests); the scale follows the segments linearly.
  const std::vector<Step> steps = {
      {0xFFFFFF9Cu, 0, 0, 1, 1},  // t = 0: first point, first scale
      {150, 59.375f, -9.375f, 1.5f, 1},
      {400, 100, 0, 2, 1},
      {900, 100, 100, 2, 0},
  };
  for (const Step& s : steps) {
    page.scaleX = page.scaleY = -7;  // whatever was there is replaced
    page.Update(s.now);
    EXPECT_NEAR(page.x, s.x, 1e-3) << s.now;
    EXPECT_NEAR(page.y, s.y, 1e-3) << s.now;
    EXPECT_NEAR(page.scaleX, s.scale, 1e-4) << s.now;
    EXPECT_NEAR(page.scaleY, s.scale, 1e-4) << s.now;
    EXPECT_EQ(page.motion.splineRunning, s.running) << s.now;
  }
  EXPECT_FALSE(page.motion.splinePath);
  EXPECT_TRUE(page.motion.splinePoints.empty());
}

TEST(LayerMotionSpline, StartNeedsTwoPoints) {
  Page page;
  EXPECT_FALSE(StartSpline(page.motion, 100, 0));  // never seeded
  ClearSpline(page.motion, page.Pose());
  EXPECT_FALSE(StartSpline(page.motion, 100, 0));  // the seed alone
  EXPECT_EQ(page.motion.splineRunning, 0);
  EXPECT_FALSE(page.motion.splinePath);
  // A relative point on an empty list counts from the page.
  ResetSpline(page.motion);
  page.x = 30;
  AddSplinePoint(page.motion, page.Pose(), 1, 5, 6, 0, 0);
  EXPECT_EQ(page.motion.splinePoints[0].x, 35.0f);
  EXPECT_EQ(page.motion.splinePoints[0].y, 6.0f);
  EXPECT_EQ(page.motion.splineScales[0].x, 1.0f);
}

// With keys and a spline at once the spline's position and scale win; finishing puts
// every animation at its end in one update.
TEST(LayerMotion, FinishNowEndsEverything) {
  Page page;
  for (float x : {10.0f, 20.0f, 30.0f}) AddMotionKey(page.motion, page.Pose(), 0, x, 0, 9, 1, 1, 1000);
  StartMotion(page.motion, 0);
  page.Update(0);
  page.Update(500);
  EXPECT_NEAR(page.x, 5, 1e-4);
  ClearSpline(page.motion, page.Pose());
  AddSplinePoint(page.motion, page.Pose(), 0, -40, -50, 3, 4);
  StartSpline(page.motion, 1000, 500);
  FadeColour(page.motion, page.Pose(), 0x20304050, 1000, 500);
  page.Update(600);
  EXPECT_NE(page.x, 5.0f);  // the spline moved it
  page.Update(700, true);
  EXPECT_EQ(page.x, -40.0f);
  EXPECT_EQ(page.y, -50.0f);
  EXPECT_EQ(page.z, 9.0f);  // the last key's z
  EXPECT_EQ(page.scaleX, 3.0f);
  EXPECT_EQ(page.scaleY, 4.0f);
  EXPECT_EQ(page.colour, 0x20304050u);
  EXPECT_EQ(page.motion.currentKey, -1);
  EXPECT_EQ(MotionStateFlags(page.motion), 0);

  // Keys alone finish at the last used key.
  Page keysOnly;
  for (float x : {10.0f, 20.0f, 30.0f}) AddMotionKey(keysOnly.motion, keysOnly.Pose(), 0, x, x, 0, 2, 2, 1000);
  StartMotion(keysOnly.motion, 0);
  keysOnly.Update(100);
  keysOnly.Update(100, true);
  EXPECT_EQ(keysOnly.x, 30.0f);
  EXPECT_EQ(keysOnly.y, 30.0f);
  EXPECT_EQ(keysOnly.scaleX, 2.0f);
  EXPECT_EQ(keysOnly.motion.currentKey, -1);
}

TEST(LayerMotion, PatchClock) {
  uint32_t start = 0;
  uint8_t taken = 0;
  bool done = true;
  EXPECT_EQ(StepPatchClock(start, taken, 400, 1000, false, &done), 0.0f);
  EXPECT_FALSE(done);
  EXPECT_EQ(start, 1000u);
  EXPECT_EQ(taken, 1);
  EXPECT_FLOAT_EQ(StepPatchClock(start, taken, 400, 1100, false, &done), 0.25f);
  EXPECT_FALSE(done);
  EXPECT_EQ(StepPatchClock(start, taken, 400, 1400, false, &done), 1.0f);
  EXPECT_TRUE(done);
  done = false;
  EXPECT_EQ(StepPatchClock(start, taken, 400, 1100, true, &done), 1.0f);
  EXPECT_TRUE(done);
  uint8_t fresh = 0;
  done = false;
  EXPECT_EQ(StepPatchClock(start, fresh, 0, 5, false, &done), 1.0f);
  EXPECT_TRUE(done);
}

}  // namespace
