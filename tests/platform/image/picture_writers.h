// Small picture files made in memory for the decoder tests: PNG through libpng, JPEG
// through TurboJPEG, BMP byte by byte (so that every header variant can be written).
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
  uint32_t width = 1, height = 1;
  int colorType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  Bytes rows;  // packed rows exactly as the format stores them, top row first
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes trns;  // palette alphas, or a grey / RGB key as 16-bit big-endian samples
  bool interlaced = false;
};
Bytes WritePng(const PngSpec& layout);

// pixels as 0xAARRGGBB (alpha ignored); quality 100, no chroma subsampling.
Bytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey);

struct BmpSpec {
  int32_t width = 1, height = 1;  // negative height: rows stored top-down
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;  // 12 (OS/2), 40, 56, 108, 124
  std::vector<uint32_t> masks;  // R, G, B[, A]: inside a header above 40 bytes, else after it
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes pixels;  // the pixel data as stored
};
Bytes WriteBmp(const BmpSpec& layout);

}  // namespace fixtures
