// The picture cache: one texture per picture name, shared by reference count, and the
// loaders that turn a picture file (from a package archive or a loose file) into a texture.
//
// Pictures are stretched over power-of-two textures (a 300 x 200 picture fills all of a
// 512 x 256 texture), so the layers compute texture coordinates from the extents
// image size / texture size that the size block reports.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/base_object.h"
#include "gfx2d/sprite.h"  // the screen sprites, which most users of the cache draw with
#include "platform/gpu/device.h"
#include "platform/image/image.h"

// The part of a texture that a picture fills.
struct TexSizeInfo {
  uint16_t imageWidth = 32, imageHeight = 32;      // the picture file's own size
  uint16_t textureWidth = 32, textureHeight = 32;  // level 0 of the texture made from it
  float uExtent = 1.0f, vExtent = 1.0f;            // image size / texture size
};

// One per name ever acquired; lives until the cache goes.
struct TexEntry {
  gpu::Texture* texture = nullptr;  // null once the last reference went back
  int32_t refCount = 0;
  TexSizeInfo size;
};

class C_TextureFact : public C_BaseObject {
 public:
  // Deletes the records. Owners give their textures back before; one still held is
  // released here (and named on the debug output) so the device does not outlive it.
  ~C_TextureFact() override;
  virtual void Init() {}

  // One reference to the picture, loaded on the first request and again on the first
  // request after the last release (mipLevels 1: no chain, 0: full chain; the load that
  // creates the texture decides). Null when the picture is missing or does not decode:
  // the record stays at count 0 and the next request tries again. The key is the name
  // byte for byte: two spellings of one file give two textures.
  TexEntry* Acquire(const char* name, uint32_t mipLevels);
  // Gives one reference back; the texture goes at the last one, the record and its sizes
  // stay. Unknown names and extra releases change nothing.
  void Release(const char* name);
  // The same for the entry that holds texture, whatever name its holder keeps now: a
  // layer page's name may have been rewritten for the picture it is about to build.
  // False when no entry holds it.
  bool ReleaseTexture(const gpu::Texture* texture);
  // The size block of a known name (also after release), else the default block (32 x 32,
  // extents 1). Also copied to out when given. The pointer stays valid while the cache lives.
  const TexSizeInfo* GetInfo(const char* name, TexSizeInfo* out = nullptr) const;
  // Reference count of a name (0 when absent); for the debug display and tests.
  int32_t RefCount(const char* name) const;
  size_t EntryCount() const { return map_.size(); }

 private:
  std::map<std::string, std::unique_ptr<TexEntry>> map_;
  TexSizeInfo default_;
};

extern C_TextureFact* g_TextureFact;

// The six marker pictures the layers can show by number (0 to 5); any other number gives
// "". The text sits in one shared buffer that the next call overwrites.
const char* GetBuiltinPictureName(int number);

// How a picture is resampled onto a texture of another size.
//   None: copied to the top-left corner unscaled (the rest transparent black, a larger
//   picture cut); Point: nearest texel; Linear (and anything else): bilinear.
// Lower mip levels are always box-filtered from level 0, whatever mipFilter says.
// width and height 0 take the picture's size rounded up to powers of two. An explicit
// size is kept exactly, power of two or not: the composed pictures and patch fades
// address the texels of a picture loaded at its own size one for one, and a stretch
// would move every blended texel. So a picture loaded at its own size is its pixels
// unchanged, whatever the filter. One side 0 takes the picture's own size on that side.

// From a picture file's bytes onto a device, format A8R8G8B8. info gets the picture's own
// information. kFail for data that does not decode (error, when given, gets why),
// kInvalidCall without a device.
gpu::Result CreateTextureFromFileInMemory(gpu::Device* device, const void* data, size_t size, uint32_t width,
                                          uint32_t height, uint32_t mipLevels, gpu::Pool pool,
                                          gpu::TextureFilter filter, gpu::TextureFilter mipFilter,
                                          gpu::Texture** out, img::ImageInfo* info = nullptr,
                                          std::string* error = nullptr);
// The same from a data file by name (package archive first, else the loose file) onto
// g_Device.
gpu::Result CreateTextureExFromPackage(const char* name, uint32_t width, uint32_t height, uint32_t mipLevels,
                                       gpu::Pool pool, gpu::TextureFilter filter, gpu::TextureFilter mipFilter,
                                       gpu::Texture** out, img::ImageInfo* info = nullptr);
// The picture information of a data file (size and pixel layout) without decoding it.
gpu::Result GetImageInfoFromPackage(const char* name, img::ImageInfo* out);
// Whether a data file can be a picture, from its header and structure alone (no pixels
// decoded); a fault is reported as a failed decode reports it. For pictures made later
// whose faults the author should hear of at start-up.
gpu::Result CheckPictureFromPackage(const char* name);
// An uncached picture on the loading device (the loading screen): power-of-two size, full
// mipmap chain, managed pool, linear filtering.
gpu::Result CreateTextureFromPackage(const char* name, gpu::Texture** out);
