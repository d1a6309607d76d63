/*
 * Blends one picture of 32-bit texels over another, row by row, each with its own pitch. MixColour
 * supplies the low three bytes and SaturatedAlpha the top one, so the two are joined with a plain
 * OR. BlendPatch reads the backup and writes the page, so a fade can be repeated at another
 * progress from the same start; BlendOverlay and BlendPart work in place, and a second run blends
 * on top of the first.
 */
#include "gfx2d/picture_blend.h"

namespace {

inline int32_t Channel(uint32_t texel, int shift) { return static_cast<int32_t>((texel >> shift) & 0xFF); }

// c + ((alpha * (o - c)) >> 8) for red, green and blue; alpha as given.
inline uint32_t MixColour(uint32_t under, uint32_t over, int32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t c = Channel(under, shift);
    // The shift rounds down, so steps down reach further than steps up: at alpha 255, 0 towards
    // 255 stops at 254, but 255 towards 0 arrives, as -65025 >> 8 is -255.
    const int32_t mixed = c + ((alpha * (Channel(over, shift) - c)) >> 8);
    out |= static_cast<uint32_t>(mixed) << shift;
  }
  return out;
}

// Without the cap, 200 + 100 would lose its carry in the shift and come out as 44.
inline uint32_t SaturatedAlpha(int32_t sum) { return static_cast<uint32_t>(sum > 255 ? 255 : sum) << 24; }

// A neighbour worth borrowing a colour from: something shows there, and it is not the
// white matte that pictures are often cut from.
inline bool Lends(uint32_t texel) { return (texel >> 24) != 0 && (texel & 0x00FFFFFFu) != 0x00FFFFFFu; }

}  // namespace

void BlendPatch(TexelRows page, ConstTexelRows backup, ConstTexelRows overlay, int32_t width, int32_t height,
                float progress) {
  for (int32_t i = 0; i < height; ++i) {
    uint32_t* dst = page.texels + static_cast<size_t>(i) * page.pitch;
    const uint32_t* b = backup.texels + static_cast<size_t>(i) * backup.pitch;
    const uint32_t* o = overlay.texels + static_cast<size_t>(i) * overlay.pitch;
    for (int32_t j = 0; j < width; ++j) {
      // Alpha 255 at progress 0.5 gives 127. Progress must stay within 0..1: MixColour does not
      // clamp, and a larger alpha could spill into the next channel.
      const int32_t a = static_cast<int32_t>(static_cast<float>(o[j] >> 24) * progress);
      const int32_t backAlpha = static_cast<int32_t>(b[j] >> 24);
      if (a == 0 && backAlpha == 0) continue;
      dst[j] = SaturatedAlpha(backAlpha + a) | MixColour(b[j], o[j], a);
    }
  }
}

void BlendOverlay(TexelRows base, ConstTexelRows overlay, int32_t width, int32_t height) {
  for (int32_t i = 0; i < height; ++i) {
    uint32_t* p = base.texels + static_cast<size_t>(i) * base.pitch;
    const uint32_t* o = overlay.texels + static_cast<size_t>(i) * overlay.pitch;
    for (int32_t j = 0; j < width; ++j) {
      const int32_t a = static_cast<int32_t>(o[j] >> 24);
      p[j] = SaturatedAlpha(a + static_cast<int32_t>(p[j] >> 24)) | MixColour(p[j], o[j], a);
    }
  }
}

void BlendPart(TexelRows base, ConstTexelRows part, int32_t width, int32_t height) {
  for (int32_t i = 0; i < height; ++i) {
    uint32_t* p = base.texels + static_cast<size_t>(i) * base.pitch;
    const uint32_t* m = part.texels + static_cast<size_t>(i) * part.pitch;
    for (int32_t j = 0; j < width; ++j) {
      const int32_t a = static_cast<int32_t>(m[j] >> 24);
      const int32_t sum = a + static_cast<int32_t>(p[j] >> 24);
      uint32_t colour = MixColour(p[j], m[j], a);
      if (sum == 0) {
        // Neighbours are read from the part, not from the base being written, and the edge tests
        // keep them inside the rectangle. When none lends, colour stays the base's own, since
        // alpha 0 mixes nothing in.
        const uint32_t* candidates[4] = {i > 0 ? m + j - part.pitch : nullptr,
                                         i + 1 < height ? m + j + part.pitch : nullptr,
                                         j > 0 ? m + j - 1 : nullptr, j + 1 < width ? m + j + 1 : nullptr};
        for (const uint32_t* n : candidates)
          if (n && Lends(*n)) {
            colour = *n & 0x00FFFFFFu;
            break;
          }
      }
      p[j] = SaturatedAlpha(sum) | colour;
    }
  }
}
