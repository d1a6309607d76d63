// The engine's screen state as the tests start from it: the screen and the design size
// the same (so that layouts are not scaled unless a test asks) and the layout scale
// worked out from them, as start-up leaves it.
#pragma once
#include <cstring>

#include "core/globals.h"
#include "core/input_state.h"
#include "platform/window.h"

namespace testsupport {

inline void ResetScreenState(int width = 1280, int height = 720) {
  SetScreenSize(width, height);
  g_DesignWidth = width;
  g_DesignHeight = height;
  RecomputeLayoutScale();
}

// The input state of a new run: nothing held, pressed or dropped, every key trigger armed,
// double clicks as the engine starts with them, on a 1280 x 720 screen.
inline void ResetInputState() {
  win::ResetInputState();
  win::AcceptDroppedFiles(false);
  ClearOneFrameInput();
  for (uint8_t& a : g_KeyArmed) a = 1;
  g_LeftButtonHeld = g_RightButtonHeld = 0;
  g_LeftDoubleClickEnabled = 1;
  g_RightDoubleClickEnabled = 0;
  g_LastMouseMessage = 0;
  g_FileDropped = 0;
  std::memset(g_DroppedFileName, 0, sizeof g_DroppedFileName);
  SetScreenSize(1280, 720);
}

}  // namespace testsupport
