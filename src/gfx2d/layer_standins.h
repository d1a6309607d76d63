// The layer classes and draw steps the scene's window set and the scene base are built
// on, in one include.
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
