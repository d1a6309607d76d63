// The engine's screen state as the tests start from it: the screen and the design size
// the same (so that layouts are not scaled unless a test asks) and the layout scale
// worked out from them, as start-up leaves it.
#pragma once
#include "core/globals.h"

namespace testsupport {

inline void ResetScreenState(int width = 1280, int height = 720) {
  SetScreenSize(width, height);
  g_DesignWidth = width;
  g_DesignHeight = height;
  RecomputeLayoutScale();
}

}  // namespace testsupport
