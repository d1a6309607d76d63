// The picture layer: a layer drawn through the shared sprite batcher, with the mouse
// handling of pictures (added with the picture layer input).
#pragma once
#include "gfx2d/base_layer.h"

class C_BaseCharaLayer : public C_BaseLayer {
 public:
  // Draws the back page, then the front page, at depth z inside a g_Sprite batch the
  // caller has begun. A page that is not enabled, has alpha 0 or no texture is skipped;
  // the back page draws opaque so the old picture stays under a fading new one.
  virtual void DrawPages(float z);
};
