// The root of every 2D layer: two pages (front and back), each with one picture, its
// placement and tint. Positions are screen pixels with the origin at the screen centre
// and y down.
//
// Minimal for now: pictures and placement only; the page animations (motion keys,
// splines, colour and patch fades) and touch maps are added with the layer classes.
#pragma once
#include <cstdint>

#include "app/base_object.h"
#include "gfx2d/texture_fact.h"

struct LayerPage {
  uint8_t enabled = 0;
  uint8_t fromTextureCache = 0;  // texture belongs to the cache under name
  uint8_t uvTransform = 0;
  char name[128] = {};
  gpu::Texture* texture = nullptr;
  gpu::Surface* depthSurface = nullptr;
  const TexSizeInfo* sizeInfo = nullptr;
  TexSizeInfo ownSize;
  int32_t imageRect[4] = {0, 0, 0, 0};
  int32_t texelRect[4] = {0, 0, 0, 0};
  float x = 0, y = 0, z = 0;
  float rotationX = 0, rotationY = 0, rotation = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  int16_t width = 0, height = 0;
  uint32_t colour = 0xFFFFFFFF;
  int32_t builtinId = -1;

  // The size block in use (the default one before any picture).
  const TexSizeInfo& Size() const { return sizeInfo ? *sizeInfo : ownSize; }
};

class C_BaseLayer : public C_BaseObject {
 public:
  C_BaseLayer();
  ~C_BaseLayer() override;  // gives both pictures back

  virtual void Init() {}
  virtual void Clear() {}
  virtual int Update(int) { return 0; }
  virtual int Tick() { return 0; }
  virtual void SwapPages();

  // backPage 0: the front page, otherwise the back page (callers pass pageIndex or
  // pageIndex ^ 1).
  LayerPage* Page(int backPage) { return pages[backPage ? pageIndex ^ 1 : pageIndex]; }
  LayerPage* Front() { return pages[pageIndex]; }

  // Loads a picture from the cache into the page; sourceRect (image pixels) or null for
  // the whole picture.
  void SetPicture(const char* file, const int32_t* sourceRect, int backPage);
  void ReleaseTexture(int backPage);

  uint8_t exists = 0;
  uint8_t shown = 1;
  int32_t stateFlags = 0;
  int32_t touchRegion = -1;
  int32_t serial = 0;
  int32_t pageIndex = 0;
  LayerPage* pages[2];
};
