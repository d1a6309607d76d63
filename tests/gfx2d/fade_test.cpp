/*
 * Drives the global fade with hand-set frame times and checks the time left, the alpha and whether
 * the screen stays covered once a fade ends.
 */
#include "gfx2d/fade.h"

#include <gtest/gtest.h>

#include "core/globals.h"

namespace {
void Step(int frames, int ms) {
  g_FrameMs = ms;
  for (int i = 0; i < frames; ++i) UpdateFade();
}
}  // namespace

TEST(Fade, FadeInCountsFromItsFirstStepAndHidesAtTheEnd) {
  g_Fade = {};
  StartFadeIn(1000, 0);
  EXPECT_EQ(FadeAlpha(), 255);
  Step(30, 17);
  EXPECT_EQ(g_Fade.remaining, 490);
  // 30 steps of 17 ms leave 490 of 1000 ms: 255 * 490 / 1000 = 124.95, truncated.
  EXPECT_EQ(FadeAlpha(), 124);
  Step(1, 0);  // a frozen frame does not advance
  EXPECT_EQ(g_Fade.remaining, 490);
  Step(29, 17);
  // 490 - 29 * 17 = -3: the overshoot of the last step is kept, not clamped to 0.
  EXPECT_EQ(g_Fade.remaining, -3);
  EXPECT_EQ(g_Fade.direction, 0);
  EXPECT_EQ(g_Fade.visible, 0);
}

TEST(Fade, FadeOutOfZeroMsCoversAtOnceAndStaysCovered) {
  g_Fade = {};
  StartFadeOut(0, 0xFF102030);
  Step(1, 17);
  EXPECT_EQ(g_Fade.direction, 0);
  EXPECT_EQ(g_Fade.visible, 1);
  EXPECT_EQ(FadeAlpha(), 255);
}

TEST(Fade, FadeOutAlphaGrowsAndFinishEndsIt) {
  g_Fade = {};
  StartFadeOut(1000, 0);
  Step(1, 500);
  EXPECT_EQ(FadeAlpha(), 127);
  FinishFade();
  EXPECT_EQ(g_Fade.direction, 0);
  EXPECT_EQ(g_Fade.visible, 1);  // a finished fade out keeps the screen covered
  StartFadeIn(1000, 0);
  FinishFade();
  EXPECT_EQ(g_Fade.visible, 0);
}
