/*
 * Builds a bottom-up 24-bit BMP in g_ThumbBitmap by averaging source pixels. CaptureThumbnail
 * writes the header over a zeroed buffer and then fills the pixels, so a null or empty source
 * still yields a complete black picture. Each call discards the previous thumbnail.
 */
#include "core/thumbnail.h"

#include <algorithm>

std::vector<uint8_t> g_ThumbBitmap;
int g_ThumbBitmapSize = 0;

namespace {
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
}  // namespace

int CaptureThumbnail(const uint32_t* source, int srcWidth, int srcHeight, int h, int dx, int dy) {
  g_ThumbBitmap.clear();
  if (h <= 0) h = srcHeight;
  if (h <= 0) {
    g_ThumbBitmapSize = 0;
    return 0;
  }
  // 960 bytes a row is already a multiple of 4, so the rows need no padding.
  const size_t rowBytes = kThumbWidth * 3;
  const size_t size = kThumbHeaderBytes + rowBytes * static_cast<size_t>(h);
  g_ThumbBitmap.assign(size, 0);
  g_ThumbBitmapSize = static_cast<int>(size);
  uint8_t* b = g_ThumbBitmap.data();
  b[0] = 0x42;
  b[1] = 0x4D;
  Put32(b + 2, static_cast<uint32_t>(size));
  Put32(b + 10, kThumbHeaderBytes);
  Put32(b + 14, 40);
  Put32(b + 18, kThumbWidth);
  Put32(b + 22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  if (!source || srcWidth <= 0 || srcHeight <= 0) return g_ThumbBitmapSize;

  // Box filter: each thumbnail pixel averages the source pixels its area covers.
  for (int ty = std::max(0, dy); ty < std::min(h, dy + h); ++ty) {
    const int ry = ty - dy;
    // With 720 source rows and h 240, ry 10 covers rows 30 to 32. The 64-bit product keeps the
    // multiplication from overflowing.
    int y0 = static_cast<int>(static_cast<int64_t>(ry) * srcHeight / h);
    int y1 = static_cast<int>(static_cast<int64_t>(ry + 1) * srcHeight / h);
    if (y1 <= y0) y1 = y0 + 1;
    uint8_t* row = b + kThumbHeaderBytes + rowBytes * static_cast<size_t>(h - 1 - ty);  // bottom-up
    for (int tx = std::max(0, dx); tx < std::min(kThumbWidth, dx + kThumbWidth); ++tx) {
      const int rx = tx - dx;
      int x0 = static_cast<int>(static_cast<int64_t>(rx) * srcWidth / kThumbWidth);
      int x1 = static_cast<int>(static_cast<int64_t>(rx + 1) * srcWidth / kThumbWidth);
      // When 160 columns are enlarged to 320, rx 0 gives 0 to 0; one column is forced so that
      // there is a pixel to average.
      if (x1 <= x0) x1 = x0 + 1;
      uint32_t r = 0, g = 0, bl = 0, n = 0;
      for (int y = y0; y < y1 && y < srcHeight; ++y) {
        const uint32_t* src = source + static_cast<size_t>(y) * srcWidth;
        for (int x = x0; x < x1 && x < srcWidth; ++x) {
          r += (src[x] >> 16) & 0xFF;
          g += (src[x] >> 8) & 0xFF;
          bl += src[x] & 0xFF;
          ++n;
        }
      }
      if (!n) continue;
      uint8_t* px = row + tx * 3;
      // BMP stores blue, green, red.
      px[0] = static_cast<uint8_t>(bl / n);
      px[1] = static_cast<uint8_t>(g / n);
      px[2] = static_cast<uint8_t>(r / n);
    }
  }
  return g_ThumbBitmapSize;
}
