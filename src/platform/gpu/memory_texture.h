// A texture in system memory: what the engine asks for when the processor reads or writes
// a picture's texels (a picture to blend, the saved texels of a patch fade). It is never
// drawn from, so it never needs to be on the GPU: locks hand out its bytes directly, with
// no read-back and no upload, which is most of what such a texture would otherwise cost.
// Like the engine's original system-memory pool it cannot be set on a stage or drawn into.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/resource_base.h"

namespace gpu {

class MemoryTexture : public RefCounted<Texture> {
 public:
  // levels 0 or more than fit: the full chain. Empty (ok() false) for a format without a
  // pixel size or a size of 0.
  MemoryTexture(std::shared_ptr<LiveCounts> counts, uint32_t width, uint32_t height, uint32_t levels, Format format);
  bool ok() const { return !levels_.empty(); }

  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(levels_.size()); }
  Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const override;
  // No surface: a system-memory texture is not a render target.
  Result GetSurfaceLevel(uint32_t level, Surface** out) override;
  Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  Result UnlockRect(uint32_t level) override;
  Result Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) override;
  // Levels 1.. are made from level 0 when one of them is next locked: the processor work
  // mostly reads level 0 only.
  void GenerateMipSubLevels() override { mipsPending_ = levels_.size() > 1; }

 private:
  struct Level {
    uint32_t width, height;
    std::vector<uint8_t> bytes;
    bool locked = false;
  };
  bool ValidRect(const Level& l, const Rect* rect, Rect* out) const;
  void BuildMips();

  Format format_;
  uint32_t bpp_;
  std::vector<Level> levels_;
  bool mipsPending_ = false;
};

}  // namespace gpu
