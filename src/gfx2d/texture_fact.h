// Textures and sprites: the picture cache (one texture per name, reference counted), the
// picture loaders, the owner of the shared sprite batcher, and screen sprites.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/base_object.h"
#include "platform/gpu/device.h"
#include "platform/sprite/sprite.h"

// The part of a texture that a picture fills. Pictures are enlarged to power-of-two
// textures, so texture coordinates take the extents into account.
struct TexSizeInfo {
  uint16_t imageWidth = 32, imageHeight = 32;
  uint16_t textureWidth = 32, textureHeight = 32;
  float uExtent = 1.0f, vExtent = 1.0f;
};

struct TexEntry {
  gpu::Texture* texture = nullptr;  // null once the last reference went back
  int32_t refCount = 0;
  TexSizeInfo size;
};

class C_TextureFact : public C_BaseObject {
 public:
  ~C_TextureFact() override;  // deletes the records; owners gave their textures back
  virtual void Init() {}

  // One reference to the picture, loaded on the first request (mipLevels 1: no chain,
  // 0: full chain). Null when it cannot be loaded; the next request tries again.
  TexEntry* Acquire(const char* name, uint32_t mipLevels);
  // Gives one reference back; the texture goes at the last one, the record stays.
  void Release(const char* name);
  // The size block of a known name (also after release), else the default block.
  const TexSizeInfo* GetInfo(const char* name, TexSizeInfo* out = nullptr) const;
  // Reference count of a name (0 when absent); for the debug display and tests.
  int32_t RefCount(const char* name) const;

 private:
  std::map<std::string, std::unique_ptr<TexEntry>> map_;
  TexSizeInfo default_;
};

extern C_TextureFact* g_TextureFact;

// Loads a picture from the packages or the loose files onto g_Device: A8R8G8B8, the given
// pool, width and height 0 taking the picture's size enlarged to powers of two.
gpu::Result CreateTextureExFromPackage(const char* name, uint32_t width, uint32_t height, uint32_t mipLevels,
                                       gpu::Pool pool, gpu::Texture** out, uint32_t* imageWidth = nullptr,
                                       uint32_t* imageHeight = nullptr);
// An uncached picture with a full mipmap chain on the loading device (the loading screen).
gpu::Result CreateTextureFromPackage(const char* name, gpu::Texture** out);

// Owns the one sprite batcher; a second factory is a programming error and aborts.
class C_SpriteFact : public C_BaseObject {
 public:
  C_SpriteFact();
  ~C_SpriteFact() override;
  // Creates g_Sprite on the device; aborts when it exists already or cannot be made.
  void CreateSprite(gpu::Device* device);
};

extern C_SpriteFact* g_SpriteFact;
extern gpu::Sprite* g_Sprite;

// One screen sprite: a cached picture or a render target with its own depth surface.
class C_Sprite : public C_BaseObject {
 public:
  ~C_Sprite() override;
  void SetTexture(const char* name);
  gpu::Result CreateRenderTarget(uint32_t width, uint32_t height);
  // The picture's centre on the screen centre plus the offset, at depth z.
  void Draw(int screenWidth, int screenHeight, bool keepBegun, float z);
  void DrawCentered(bool keepBegun, float z);

  char name[128] = {};
  gpu::Texture* texture = nullptr;
  gpu::Surface* depthSurface = nullptr;
  gpu::Rect source{0, 0, 0, 0};
  float offsetX = 0, offsetY = 0, rotation = 0, scaleX = 1.0f, scaleY = 1.0f;
  int32_t width = 0, height = 0;
  uint32_t colour = 0xFFFFFFFF;
};
