// The save thumbnail: its BMP layout, the box filter, and the capture of the back buffer.
#include "core/thumbnail.h"

#include <cstring>

#include "support/game_prog_fixture.h"

namespace {

using gptest::GameProgTest;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Pixel (x, y) of the thumbnail, y counted from the top, as 0xRRGGBB.
uint32_t ThumbPixel(int x, int y) {
  const int h = static_cast<int>(Read32(g_ThumbBitmap, 22));
  const uint8_t* p = &g_ThumbBitmap[54 + static_cast<size_t>(h - 1 - y) * 960 + x * 3];
  return p[2] << 16 | p[1] << 8 | p[0];
}

TEST(Thumbnail, HeaderAndSizeFollowTheHeight) {
  std::vector<uint32_t> src(640 * 400, 0xFF000000);
  struct Case {
    int h, expectedH;
  } cases[] = {{200, 200}, {240, 240}, {0, 400}, {-5, 400}};
  for (const Case& c : cases) {
    int size = CaptureThumbnail(src.data(), 640, 400, c.h, 0, 0);
    EXPECT_EQ(size, 54 + 960 * c.expectedH);
    ASSERT_EQ(g_ThumbBitmap.size(), static_cast<size_t>(size));
    EXPECT_EQ(g_ThumbBitmapSize, size);
    EXPECT_EQ(g_ThumbBitmap[0], 0x42);
    EXPECT_EQ(g_ThumbBitmap[1], 0x4D);
    EXPECT_EQ(Read32(g_ThumbBitmap, 2), static_cast<uint32_t>(size));
    EXPECT_EQ(Read32(g_ThumbBitmap, 10), 54u);
    EXPECT_EQ(Read32(g_ThumbBitmap, 14), 40u);
    EXPECT_EQ(Read32(g_ThumbBitmap, 18), 320u);
    EXPECT_EQ(Read32(g_ThumbBitmap, 22), static_cast<uint32_t>(c.expectedH));
    EXPECT_EQ(g_ThumbBitmap[26], 1);
    EXPECT_EQ(g_ThumbBitmap[28], 24);
  }
}

TEST(Thumbnail, BoxFilterAveragesAndRowsRunBottomUp) {
  // 640 x 2: top row a fine black/white checker, bottom row red. Each thumbnail pixel
  // covers 2 x 1 source pixels.
  std::vector<uint32_t> src(640 * 2);
  for (int x = 0; x < 640; ++x) {
    src[x] = (x & 1) ? 0xFFFFFFFF : 0xFF000000;
    src[640 + x] = 0xFFFF0000;
  }
  CaptureThumbnail(src.data(), 640, 2, 2, 0, 0);
  EXPECT_EQ(ThumbPixel(0, 0), 0x7F7F7Fu);
  EXPECT_EQ(ThumbPixel(319, 0), 0x7F7F7Fu);
  EXPECT_EQ(ThumbPixel(5, 1), 0xFF0000u);
  // The file's first pixel row is the picture's bottom row.
  EXPECT_EQ(g_ThumbBitmap[54 + 2], 0xFF);
  EXPECT_EQ(g_ThumbBitmap[54 + 0], 0x00);
}

TEST(Thumbnail, OffsetsShiftThePictureAndLeaveTheRestBlack) {
  std::vector<uint32_t> src(320 * 100, 0xFFFFFFFF);
  CaptureThumbnail(src.data(), 320, 100, 100, 10, 20);
  EXPECT_EQ(ThumbPixel(9, 50), 0u);
  EXPECT_EQ(ThumbPixel(10, 50), 0xFFFFFFu);
  EXPECT_EQ(ThumbPixel(50, 19), 0u);
  EXPECT_EQ(ThumbPixel(50, 20), 0xFFFFFFu);
  EXPECT_EQ(ThumbPixel(319, 99), 0xFFFFFFu);
}

class BackBufferThumbnailTest : public GameProgTest {};

TEST_F(BackBufferThumbnailTest, CaptureReadsOnlyInsideTheBackBuffer) {
  struct Case {
    int w, h, thumbH;
    int firstRow, endRow;  // thumbnail rows showing the picture
  } cases[] = {
      // The capture frame is 1280 x 800; a 720-high buffer fills rows 12..227 of 240,
      // centred, with black above and below (nothing is read from beyond its bottom).
      {1280, 720, 240, 12, 228},
      {1280, 800, 240, 0, 240},
      {1280, 720, 200, 10, 190},
  };
  for (const Case& c : cases) {
    SetScreenSize(c.w, c.h);
    g_DesignWidth = c.w;
    g_DesignHeight = c.h;
    RecomputeLayoutScale();
    ASSERT_TRUE(Start());
    g_Device->Clear(gpu::ClearFlags::Target, 0xFF3366CC, 1.0f, 0);
    EXPECT_EQ(CaptureBackBufferThumbnail(nullptr, c.thumbH), 54 + 960 * c.thumbH);
    for (int y = 0; y < c.thumbH; ++y) {
      const bool inside = y >= c.firstRow && y < c.endRow;
      ASSERT_EQ(ThumbPixel(160, y), inside ? 0x3366CCu : 0u) << c.w << "x" << c.h << " row " << y;
    }
    delete g_GameProg;
    g_GameProg = nullptr;
  }
}

TEST_F(BackBufferThumbnailTest, TitleCapturesOnRequestAfterDrawing) {
  ASSERT_TRUE(Start());
  g_CurrentScene->thumbnailRequested = 1;
  g_GameProg->Render();
  EXPECT_EQ(g_CurrentScene->thumbnailRequested, 0);
  EXPECT_EQ(g_CurrentScene->thumbnailSize, 54 + 960 * 240);
}

}  // namespace
