// The pixel steps of a movie frame on its way into a texture: the decoder's picture is
// first laid out as rows of blue, green, red bytes, each row padded to a multiple of four
// bytes, bottom row first (the layout a video renderer of the system's is handed), and
// those rows are then turned into the texture's 0xFFRRGGBB words in the order they are
// stored. The movie quad maps the texture upside down, so a bottom-up texture shows the
// picture the right way up.
#pragma once
#include <cstdint>

namespace movie {

// Bytes of one row of 24-bit blue-green-red pixels: width x 3 padded up to a multiple of 4.
int Bgr24Pitch(int width);

// The word of one pixel: 0xFF000000 | red << 16 | green << 8 | blue.
inline uint32_t XrgbFromBgr(uint8_t blue, uint8_t green, uint8_t red) {
  return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Converts `height` rows of `width` pixels: source rows `srcPitch` bytes apart (negative
// to walk upward), destination rows `dstPitch` bytes apart, rows in their stored order.
// Four pixels are done at a time (twelve bytes to four words), then the rest one by one.
void Bgr24RowsToXrgb(const uint8_t* src, int srcPitch, int width, int height, uint32_t* dst, int dstPitch);

}  // namespace movie
