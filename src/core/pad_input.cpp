/*
 * Keyboard state sets the record first, then a present joystick overrides what it actively moves
 * or presses, so a centred stick leaves held keys in force. The fold of axis 1 comes last because
 * it needs the final values from both sources.
 */
#include "core/pad_input.h"

#include <cmath>
#include <cstdlib>

#include "core/geometry_2d.h"

namespace {

// A joystick axis counts only outside the dead zone; then it replaces the keyboard value.
void ApplyAxis(int32_t& field, uint32_t raw) {
  // Raw 16383 to 49151 is the dead zone, both ends included; 0 gives -32767 and 65535 gives 32768,
  // one past the keyboard's maximum.
  if (raw < 16383 || raw > 49151) field = static_cast<int32_t>(raw) - 32767;
}

}  // namespace

PadInput BuildPadInput(const PadKeys& k, const PadJoystick& joy) {
  PadInput p;
  p.axis1Y = k.up ? -32767 : (k.down ? 32767 : 0);
  p.axis1X = k.left ? -32767 : (k.right ? 32767 : 0);
  p.axis2Y = k.num8 ? -32767 : (k.num2 ? 32767 : 0);
  p.axis2X = k.num4 ? -32767 : (k.num6 ? 32767 : 0);
  if (k.z) p.button = 1;
  // Number keys override Z, and the lowest held one wins.
  if (k.key1) p.button = 1;
  else if (k.key2) p.button = 2;
  else if (k.key3) p.button = 3;
  else if (k.key4) p.button = 4;
  if (k.x) p.xButton = 1;
  if (k.c) p.cButton = 1;
  if (k.q) p.qAxis = 32767;
  if (k.w) p.wAxis = 32767;

  if (joy.present) {
    ApplyAxis(p.axis1Y, joy.y);
    ApplyAxis(p.axis1X, joy.x);
    ApplyAxis(p.axis2Y, joy.z);
    if (joy.buttons & 1) {
      // With button 1 held the number keys select the next button up.
      if (k.key1) p.button = 2;
      else if (k.key2) p.button = 3;
      else if (k.key3) p.button = 4;
      else p.button = 1;
    }
    if (joy.buttons & 2) p.xButton = 1;
    if (joy.buttons & 4) p.cButton = 1;
    if (joy.buttons & 16) p.qAxis = 32767;
    if (joy.buttons & 32) p.wAxis = 32767;
  }

  if (p.axis1X != 0 || p.axis1Y != 0) {
    float theta = GetAngle2D(0.0f, 0.0f, static_cast<float>(p.axis1X), static_cast<float>(p.axis1Y));
    // Each axis shrinks by its own share of the angle: 32767 on both gives about 23169 each, while
    // a straight push keeps 32767.
    p.axis1X = static_cast<int32_t>(std::cos(theta) * static_cast<float>(std::abs(p.axis1X)));
    p.axis1Y = static_cast<int32_t>(std::sin(theta) * static_cast<float>(std::abs(p.axis1Y)));
  }
  return p;
}
