// Stand-ins for the layers and 2D drawing steps the scene owns and draws before their
// own classes exist. Each keeps the calls the scene makes and does nothing else but
// report the call to the draw trace, so the scene's fixed draw order can be checked now;
// the layer code replaces each when it lands.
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


// Stand-in until the deformable stand characters exist: one stand character slot.
class SolidCharaStandIn : public C_BaseCharaLayer {
 public:
  int slot = 0;
  // Stand-in until the mesh pages exist: set once either mesh page holds a mesh (a slot
  // nothing was loaded into has none, and the scene's step passes it over).
  uint8_t meshLoaded = 0;
  void DrawPages(float z) override { TraceSceneDraw("chara " + std::to_string(slot) + " pages"); }
  void ReleaseDeviceObjects() { TraceSceneDraw("chara " + std::to_string(slot) + " release"); }
  void RestoreDeviceObjects() { TraceSceneDraw("chara " + std::to_string(slot) + " restore"); }
};

// Stand-in until the deformable event picture exists.
class SolidEventStandIn : public C_BaseCharaLayer {
 public:
  void Draw() { TraceSceneDraw("event picture draw"); }
  // Its parts as the group the scene offers the mouse (flag: the part is drawn).
  LayerGroup parts;
};

// Stand-in until the plain-picture commands give pictures their upper flag and quad draw.
class PlainPictureStandIn : public C_BaseCharaLayer {
 public:
  explicit PlainPictureStandIn(int index = 0) : index(index) {}
  void DrawQuad() { TraceSceneDraw("picture " + std::to_string(index) + " quad"); }
  int index;
  uint8_t upper = 0;
};

// Stand-ins until the stand characters' texture stages and the scene configuration
// exist: each only reports itself to the draw trace.
void SetBlendTextureStagesStandIn();
void ResetTextureStagesStandIn();
void RestoreSceneConfStandIn();
