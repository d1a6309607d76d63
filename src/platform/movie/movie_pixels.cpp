/*
 * Computes the padded row size and widens three-byte pixels to opaque words, leaving the padding
 * at the end of each source row unread.
 */
#include "platform/movie/movie_pixels.h"

#include <cstring>

namespace movie {

// Width 5 takes 15 bytes and is padded to 16; width 4 takes 12 and needs no padding.
int Bgr24Pitch(int width) { return (width * 3 + 3) & ~3; }

void Bgr24RowsToXrgb(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst, int dstPitch) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  const int quads = width / 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
    uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch);
    for (int q = 0; q < quads; ++q, s += 12, d += 4) {
      // Three little-endian words hold four pixels: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
      uint32_t w0, w1, w2;
      // Copied with memcpy because s need not be aligned for a word.
      std::memcpy(&w0, s, 4);
      std::memcpy(&w1, s + 4, 4);
      std::memcpy(&w2, s + 8, 4);
      d[0] = 0xFF000000u | (w0 & 0x00FFFFFFu);
      d[1] = 0xFF000000u | (w0 >> 24) | ((w1 & 0x0000FFFFu) << 8);
      d[2] = 0xFF000000u | (w1 >> 16) | ((w2 & 0x000000FFu) << 16);
      d[3] = 0xFF000000u | (w2 >> 8);
    }
    // Width 6 leaves two pixels here; reading them as whole words would run past their six bytes.
    for (int x = quads * 4; x < width; ++x, s += 3, ++d) *d = XrgbFromBgr(s[0], s[1], s[2]);
  }
}

}  // namespace movie
