// The per-frame input record that the scenes, the units and the camera read.
#pragma once
#include <cstdint>

struct PadInput {
  int32_t axis1Y = 0;   // Up -32767, Down +32767
  int32_t axis1X = 0;   // Left -32767, Right +32767
  int32_t axis2Y = 0;   // numeric pad 8 / 2
  int32_t axis2X = 0;   // numeric pad 4 / 6
  int32_t button = 0;   // 1..4
  int32_t xButton = 0;
  int32_t cButton = 0;
  int32_t qAxis = 0;    // 0 or 32767
  int32_t wAxis = 0;
  int32_t spare = 0;
};
static_assert(sizeof(PadInput) == 40);

// What the keyboard holds this frame. keyN counts when held or pressed since the last query.
struct PadKeys {
  bool up = false, down = false, left = false, right = false;
  bool num8 = false, num2 = false, num4 = false, num6 = false;
  bool z = false, x = false, c = false, q = false, w = false;
  bool key1 = false, key2 = false, key3 = false, key4 = false;
};

// Joystick 0 as the multimedia joystick API reported it: axes 0..65535, button bits.
struct PadJoystick {
  bool present = false;
  uint32_t x = 32767, y = 32767, z = 32767;
  uint32_t buttons = 0;  // bit 0 = button 1
};

// Builds the record from keys, then the joystick, then folds a diagonal of axis 1 onto the
// unit circle so that moving diagonally is not faster than moving straight.
PadInput BuildPadInput(const PadKeys& keys, const PadJoystick& joy);
