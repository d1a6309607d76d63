// Screen sprites: the owner of the one sprite batcher g_Sprite, and C_Sprite, a picture
// from the texture cache or a render target of its own, drawn about the screen centre.
#pragma once
#include <cstdint>

#include "core/base_object.h"
#include "core/render_device.h"  // g_Sprite
#include "platform/gpu/device.h"
#include "platform/sprite/sprite.h"

struct PadInput;

// Owns the one sprite batcher; a second factory is a programming error and aborts.
class C_SpriteFact : public C_BaseObject {
 public:
  C_SpriteFact();
  ~C_SpriteFact() override;  // deletes g_Sprite
  // Creates g_Sprite on the device; aborts when it exists already or cannot be made.
  void CreateSprite(gpu::Device* device);
};

extern C_SpriteFact* g_SpriteFact;


// One screen sprite: either a picture borrowed from the texture cache (name set, no depth
// surface) or a render target it owns with a depth surface of its own.
//
// Render targets live in the default pool, which a device reset refuses to keep: their
// owners release texture and depth surface before the reset (ReleaseRenderTarget) and
// create them again after it (CreateRenderTarget).
class C_Sprite : public C_BaseObject {
 public:
  // Gives the picture back to the cache; a render target's texture and depth surface go too.
  ~C_Sprite() override;
  virtual void Init() {}
  virtual int Update(const PadInput* pad) { return 0; }
  virtual int Render() { return 0; }
  // The picture's centre on (screenWidth / 2 + offsetX, screenHeight / 2 + offsetY) at
  // depth z, scaled and turned about it. Begins and ends its own g_Sprite batch unless
  // keepBegun is set (the caller then holds one open). Nothing without a texture.
  virtual void Draw(int screenWidth, int screenHeight, bool keepBegun, float z);
  // Draw about the centre of the back buffer (g_ScreenWidth x g_ScreenHeight).
  virtual void DrawCentered(bool keepBegun, float z);

  // Takes the picture from the cache (no mip chain) and sizes the sprite to its texture.
  // A missing or broken picture, or a name of 128 bytes or more, leaves the sprite without
  // a texture (size 0, draws nothing). What the sprite held before is given back first.
  void SetTexture(const char* name);
  // A width x height render target (the device may enlarge it; width and height then
  // report level 0's size) with a D24S8 depth surface of that size. On failure the code is
  // passed back and the sprite holds neither. What the sprite held before is given back.
  gpu::Result CreateRenderTarget(uint32_t width, uint32_t height);
  // Releases a render target's texture and depth surface (before a device reset); the
  // sprite keeps its size so the owner can create the same target again.
  void ReleaseRenderTarget();
  bool IsRenderTarget() const { return depthSurface != nullptr; }

  char name[128] = {};                // cache name of the picture; empty for a render target
  gpu::Texture* texture = nullptr;    // borrowed for a picture, owned for a render target
  gpu::Surface* depthSurface = nullptr;  // owned; render targets only
  gpu::Rect source{0, 0, 0, 0};
  float offsetX = 0, offsetY = 0;  // pixels from the screen centre
  float rotation = 0;              // radians about the screen's z axis
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t width = 0, height = 0;  // texture level 0
  uint32_t colour = 0xFFFFFFFF;   // modulates the texture

 private:
  void ReleaseHeld();
};
