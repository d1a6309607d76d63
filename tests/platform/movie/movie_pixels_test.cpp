// The pixel steps of a movie frame: the padded row pitch of blue-green-red rows and the
// conversion of those rows into the texture's words.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/movie/movie_pixels.h"

namespace {

TEST(MoviePixels, RowPitchIsThreeBytesAPixelPaddedToFour) {
  const struct {
    int width, pitch;
  } cases[] = {{321, 964}, {320, 960}, {1, 4}, {2, 8}, {3, 12}, {5, 16}, {1280, 3840}, {322, 968}};
  for (const auto& c : cases) EXPECT_EQ(movie::Bgr24Pitch(c.width), c.pitch) << c.width;
}

TEST(MoviePixels, BlueGreenRedBytesBecomeOpaqueRgbWords) {
  const struct {
    uint8_t b, g, r;
    uint32_t word;
  } cases[] = {
      {0x00, 0x00, 0x00, 0xFF000000u}, {0xFF, 0xFF, 0xFF, 0xFFFFFFFFu}, {0xFF, 0x00, 0x00, 0xFF0000FFu},
      {0x00, 0xFF, 0x00, 0xFF00FF00u}, {0x00, 0x00, 0xFF, 0xFFFF0000u}, {0x12, 0x34, 0x56, 0xFF563412u},
  };
  for (const auto& c : cases) EXPECT_EQ(movie::XrgbFromBgr(c.b, c.g, c.r), c.word);
}

// Widths around the four-pixel step, so that both the four-at-a-time part and the rest
// are met, and rows whose padding must not be read as pixels.
TEST(MoviePixels, RowsConvertWholeAtEveryWidthAndPitch) {
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 13, 321}) {
    SCOPED_TRACE(width);
    const int height = 3, pitch = movie::Bgr24Pitch(width);
    std::vector<uint8_t> src(size_t(pitch) * height, 0xEE);  // padding bytes stay 0xEE
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &src[size_t(y) * pitch + size_t(x) * 3];
        p[0] = uint8_t(x * 7 + y);  // blue
        p[1] = uint8_t(x * 3 + 100);
        p[2] = uint8_t(255 - x - y * 50);
      }
    std::vector<uint32_t> dst(size_t(width + 1) * height, 0x12345678u);  // one spare word a row
    movie::Bgr24RowsToXrgb(src.data(), pitch, width, height, dst.data(), (width + 1) * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &src[size_t(y) * pitch + size_t(x) * 3];
        EXPECT_EQ(dst[size_t(y) * (width + 1) + x], movie::XrgbFromBgr(p[0], p[1], p[2])) << x << "," << y;
      }
      EXPECT_EQ(dst[size_t(y) * (width + 1) + width], 0x12345678u) << "wrote past the row " << y;
    }
  }
}

// A source read from its last row up (a negative pitch) lands with its rows reversed:
// the way a top-down picture becomes the bottom-up texture the movie quad expects.
TEST(MoviePixels, NegativePitchReversesTheRows) {
  const int width = 5, height = 4, pitch = movie::Bgr24Pitch(width);
  std::vector<uint8_t> src(size_t(pitch) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) src[size_t(y) * pitch + size_t(x) * 3 + 2] = uint8_t(10 * y + 1);  // red = row
  std::vector<uint32_t> dst(size_t(width) * height, 0);
  movie::Bgr24RowsToXrgb(src.data() + size_t(pitch) * (height - 1), -pitch, width, height, dst.data(), width * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(dst[size_t(y) * width + x], movie::XrgbFromBgr(0, 0, uint8_t(10 * (height - 1 - y) + 1)));
}

}  // namespace
