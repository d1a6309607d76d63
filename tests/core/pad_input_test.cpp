/*
 * Checks how BuildPadInput merges keyboard and joystick into one record of axes and buttons,
 * including which source wins when both act on the same axis.
 */
#include "core/pad_input.h"

#include <gtest/gtest.h>

TEST(PadInput, KeyboardAxesFoldDiagonalsOntoTheCircle) {
  struct Case { PadKeys keys; int32_t y, x; };
  PadKeys up; up.up = true;
  PadKeys upRight; upRight.up = true; upRight.right = true;
  PadKeys downLeft; downLeft.down = true; downLeft.left = true;
  PadKeys upDown; upDown.up = true; upDown.down = true;  // Up wins over Down
  // A diagonal scales each axis by the square root of one half and drops the fraction: 32767 *
  // 0.7071 = 23169.8 gives 23169.
  const Case cases[] = {
      {up, -32767, 0}, {upRight, -23169, 23169}, {downLeft, 23169, -23169}, {upDown, -32767, 0}, {{}, 0, 0}};
  for (const auto& c : cases) {
    PadInput p = BuildPadInput(c.keys, {});
    EXPECT_EQ(p.axis1Y, c.y);
    EXPECT_EQ(p.axis1X, c.x);
  }
}

TEST(PadInput, ButtonsAndNumberKeys) {
  PadKeys k;
  k.z = true;
  EXPECT_EQ(BuildPadInput(k, {}).button, 1);
  k.key3 = true;
  EXPECT_EQ(BuildPadInput(k, {}).button, 3);
  PadKeys xcqw;
  xcqw.x = xcqw.c = xcqw.q = xcqw.w = true;
  PadInput p = BuildPadInput(xcqw, {});
  EXPECT_EQ(p.xButton, 1);
  EXPECT_EQ(p.cButton, 1);
  EXPECT_EQ(p.qAxis, 32767);
  EXPECT_EQ(p.wAxis, 32767);
  EXPECT_EQ(p.spare, 0);
}

TEST(PadInput, JoystickDeadZoneAndReplacement) {
  PadKeys right;
  right.right = true;
  PadJoystick rest;
  rest.present = true;
  // At rest the keyboard value stays.
  EXPECT_EQ(BuildPadInput(right, rest).axis1X, 32767);
  struct Case { uint32_t raw; int32_t want; };
  // The stick's value is raw - 32767, so 49152 gives 16385 and replaces the held Right key. Raw
  // 16383 gives -16384, still inside the dead zone, and the key's 32767 stands.
  const Case cases[] = {{0, -32767}, {65535, 32768}, {16383, 32767 /* inside: keyboard */}, {49152, 16385}};
  for (const auto& c : cases) {
    PadJoystick j = rest;
    j.x = c.raw;
    EXPECT_EQ(BuildPadInput(right, j).axis1X, c.want) << c.raw;
  }
  PadJoystick b1 = rest;
  b1.buttons = 1;
  PadKeys k2;
  k2.key2 = true;
  // The two sources combine here: stick button 1 alone reads 1, and with key 2 held the result is
  // 3.
  EXPECT_EQ(BuildPadInput(k2, b1).button, 3);
  EXPECT_EQ(BuildPadInput({}, b1).button, 1);
}
