/*
 * Holds a texture's levels as byte arrays in system memory, without any GL call. Locks point
 * straight into a level's bytes, so writes take effect at once and unlocking copies nothing.
 * Unlocking level 0 marks the smaller levels as stale, and they are rebuilt when one of them is
 * next locked or updated. Textures made with a zero size or a format of unknown texel size have no
 * levels, and the access methods then fail.
 */
#include "platform/gpu/memory_texture.h"

#include <algorithm>
#include <cstring>

namespace gpu {

MemoryTexture::MemoryTexture(std::shared_ptr<LiveCounts> counts, uint32_t width, uint32_t height, uint32_t levels,
                             Format format)
    : RefCounted(Pool::SystemMem, std::move(counts)), format_(format), bpp_(BytesPerPixel(format)) {
  if (width == 0 || height == 0 || bpp_ == 0) return;
  uint32_t full = 1;
  while ((width >> full) > 0 || (height >> full) > 0) ++full;
  // Zero asks for the full chain, and larger requests are cut to it: 8 x 2 has four levels, 8 x 2,
  // 4 x 1, 2 x 1 and 1 x 1.
  if (levels == 0 || levels > full) levels = full;
  for (uint32_t i = 0; i < levels; ++i) {
    Level l;
    l.width = std::max(1u, width >> i);
    l.height = std::max(1u, height >> i);
    // New textures start cleared, as the device's others do.
    l.bytes.assign(static_cast<size_t>(l.width) * l.height * bpp_, 0);
    levels_.push_back(std::move(l));
  }
}

Result MemoryTexture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const {
  if (!out || level >= levels_.size()) return kInvalidCall;
  *out = {format_, 0, Pool::SystemMem, levels_[level].width, levels_[level].height};
  return kOk;
}

Result MemoryTexture::GetSurfaceLevel(uint32_t, Surface** out) {
  // The call can't succeed for this kind of texture; clearing the pointer keeps a caller that
  // skips the result from using an old one.
  if (out) *out = nullptr;
  return kInvalidCall;
}

bool MemoryTexture::ValidRect(const Level& l, const Rect* rect, Rect* out) const {
  Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > static_cast<int32_t>(l.width) ||
      r.bottom > static_cast<int32_t>(l.height))
    return false;
  *out = r;
  return true;
}

// The flags are ignored: existing contents are handed out whatever they say, as there is no copy
// to fill or upload to save.
Result MemoryTexture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t) {
  Rect r;
  if (!out || level >= levels_.size() || levels_[level].locked || !ValidRect(levels_[level], rect, &r))
    return kInvalidCall;
  // Built before the pointer is handed out, so the caller sees levels that match level 0 and a
  // later rebuild doesn't overwrite what it writes.
  if (level > 0) BuildMips();
  Level& l = levels_[level];
  l.locked = true;
  out->pitch = static_cast<int32_t>(l.width * bpp_);
  out->bits = l.bytes.data() + (static_cast<size_t>(r.top) * l.width + r.left) * bpp_;
  return kOk;
}

Result MemoryTexture::UnlockRect(uint32_t level) {
  if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
  levels_[level].locked = false;
  // Level 0 may have changed under the lock; the chain made from it would be stale.
  if (level == 0 && levels_.size() > 1) mipsPending_ = true;
  return kOk;
}

Result MemoryTexture::Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) {
  Rect r;
  // The pitch only has to cover the rect's bytes per row; unlike a GL row length it needn't be a
  // whole number of texels.
  if (!pixels || level >= levels_.size() || !ValidRect(levels_[level], rect, &r) || pitch <= 0 ||
      static_cast<uint32_t>(pitch) < static_cast<uint32_t>(r.right - r.left) * bpp_)
    return kInvalidCall;
  if (level > 0) BuildMips();
  Level& l = levels_[level];
  const size_t rowBytes = static_cast<size_t>(r.right - r.left) * bpp_;
  // Rows are copied one by one because the source pitch and the level's own row size may differ.
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(l.bytes.data() + (static_cast<size_t>(y) * l.width + r.left) * bpp_,
                static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y - r.top) * pitch, rowBytes);
  return kOk;
}

void MemoryTexture::BuildMips() {
  if (!mipsPending_) return;
  mipsPending_ = false;
  // A box filter over 2 x 2 texels (a side already at 1 takes its texel twice), each
  // byte rounded: the filter the device's own chains use.
  for (size_t i = 1; i < levels_.size(); ++i) {
    const Level& src = levels_[i - 1];
    Level& dst = levels_[i];
    // A step of 0 makes the neighbour offsets fall on the same texel, which keeps reads inside a
    // side that is 1 long.
    const uint32_t dx = src.width > 1 ? 1 : 0, dy = src.height > 1 ? 1 : 0;
    for (uint32_t y = 0; y < dst.height; ++y)
      for (uint32_t x = 0; x < dst.width; ++x) {
        // Target texel x reads source columns 2x and 2x + 1, so from a width of 5 the target's two
        // texels use columns 0 to 3 and the last column is left out.
        const size_t s0 = (static_cast<size_t>(y * 2) * src.width + x * 2) * bpp_;
        const size_t s1 = s0 + dx * bpp_, s2 = s0 + static_cast<size_t>(dy) * src.width * bpp_, s3 = s2 + dx * bpp_;
        uint8_t* d = &dst.bytes[(static_cast<size_t>(y) * dst.width + x) * bpp_];
        // Adding 2 before dividing by 4 rounds to nearest: 0, 0, 1, 1 gives 1 instead of 0, and
        // four times 255 stays 255.
        for (uint32_t b = 0; b < bpp_; ++b)
          d[b] = static_cast<uint8_t>((src.bytes[s0 + b] + src.bytes[s1 + b] + src.bytes[s2 + b] + src.bytes[s3 + b] + 2) / 4);
      }
  }
}

}  // namespace gpu
