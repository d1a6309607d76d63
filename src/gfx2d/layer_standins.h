// Stand-ins for the 2D drawing steps the scene takes before their own code exists. Each
// keeps the call the scene makes and does nothing else but report the call to the draw
// trace, so the scene's fixed draw order can be checked now; the code replaces each when
// it lands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/pad_input.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/scene_draw_steps.h"
#include "gfx2d/window_layer.h"

// Stand-in until the scene configuration exists: it only reports itself to the draw
// trace.
void RestoreSceneConfStandIn();
