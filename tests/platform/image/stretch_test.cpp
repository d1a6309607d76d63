#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "picture_writers.h"
#include "platform/image/image.h"

// The fixture specs name only the fields that matter for each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using img::Image;
using Pixels = std::vector<uint32_t>;

namespace {

template <class V>
std::string Hex(const V& p) {
  std::string s;
  char buf[16];
  for (uint32_t v : p) std::snprintf(buf, sizeof buf, "%08X ", v), s += buf;
  return s;
}

Image Make(uint32_t w, uint32_t h, Pixels p) {
  Image im;
  im.width = w;
  im.height = h;
  im.pixels.assign(p.begin(), p.end());
  return im;
}

// Blue channel only, the others fixed: for the 2-D cases worked out by hand.
Pixels Blues(std::initializer_list<uint32_t> b) {
  Pixels p;
  for (uint32_t v : b) p.push_back(0xFF10EE00u | v);
  return p;
}

}  // namespace

TEST(ImageStretch, NextPowerOfTwo) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 1}, {1, 1}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {257, 512}, {300, 512},
      {1280, 2048}, {1u << 31, 1u << 31}, {(1u << 31) + 1, 0}, {0xFFFFFFFFu, 0},
  };
  for (auto [in, want] : cases) EXPECT_EQ(img::NextPowerOfTwo(in), want) << in;
}

TEST(ImageStretch, BilinearWeightsWorkedByHand) {
  struct Case {
    const char* name;
    Image src;
    uint32_t w, h;
    Pixels want;
  };
  const Case cases[] = {
      // 3 -> 4: samples at -0.125 (edge), 0.625, 1.375, 2.125 (edge). Each channel on its
      // own, alpha included (not premultiplied); halves round up.
      {"3 to 4, all channels", Make(3, 1, {0xFF10C800, 0x00206450, 0xFF4000A0}), 4, 1,
       {0xFF10C800, 0x601A8A32, 0x602C3F6E, 0xFF4000A0}},
      // 2 -> 4 both ways: weights 0, 1/4, 3/4, 1 of the second pixel.
      {"2x2 to 4x4", Make(2, 2, Blues({0, 200, 100, 40})), 4, 4,
       Blues({0, 50, 150, 200,  //
              25, 59, 126, 160,  //
              75, 76, 79, 80,  //
              100, 85, 55, 40})},
      // 4 -> 2: samples at 0.5 and 2.5, the mean of each pair.
      {"4 to 2", Make(4, 1, Blues({10, 20, 30, 50})), 2, 1, Blues({15, 40})},
      {"1 to 4 repeats", Make(1, 1, {0x12345678}), 4, 2, Pixels(8, 0x12345678)},
      {"column only", Make(1, 2, Blues({0, 200})), 1, 4, Blues({0, 50, 150, 200})},
      {"same size copies", Make(2, 1, {0x01020304, 0xA0B0C0D0}), 2, 1, {0x01020304, 0xA0B0C0D0}},
  };
  for (const auto& c : cases) {
    Image out = img::Stretch(c.src, c.w, c.h);
    EXPECT_EQ(out.width, c.w) << c.name;
    EXPECT_EQ(out.height, c.h) << c.name;
    EXPECT_EQ(Hex(out.pixels), Hex(c.want)) << c.name;
  }
  EXPECT_TRUE(img::Stretch(Image{}, 4, 4).pixels.empty());
  EXPECT_TRUE(img::Stretch(Make(1, 1, {1}), 0, 4).pixels.empty());
}

TEST(ImageStretch, TextureFromAFileFillsThePowerOfTwoSize) {
  // 300 x 200, red on the left half and blue on the right.
  fixtures::PngSpec layout{300, 200, PNG_COLOR_TYPE_RGB, 8, {}};
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 300; ++x)
      layout.rows.insert(layout.rows.end(), {uint8_t(x < 150 ? 255 : 0), 0, uint8_t(x < 150 ? 0 : 255)});
  fixtures::Bytes file = fixtures::WritePng(layout);
  Image tex;
  img::ImageInfo info;
  std::string err;
  ASSERT_TRUE(img::DecodeTexture(file.data(), file.size(), 0, 0, tex, &info, &err)) << err;
  EXPECT_EQ(info.width, 300u);
  EXPECT_EQ(info.height, 200u);
  ASSERT_EQ(tex.width, 512u);
  ASSERT_EQ(tex.height, 256u);
  EXPECT_FLOAT_EQ(float(info.width) / float(tex.width), 0.5859375f);
  EXPECT_FLOAT_EQ(float(info.height) / float(tex.height), 0.78125f);
  // Stretched, not padded: the colour edge moves to the texture's middle and the last
  // column is still the picture's own.
  for (uint32_t y : {0u, 128u, 255u}) {
    EXPECT_EQ(tex.At(0, y), 0xFFFF0000u);
    EXPECT_EQ(tex.At(254, y), 0xFFFF0000u);
    EXPECT_GT(tex.At(255, y) >> 16 & 255, tex.At(255, y) & 255) << "mostly red";
    EXPECT_GT(tex.At(256, y) & 255, tex.At(256, y) >> 16 & 255) << "mostly blue";
    EXPECT_EQ(tex.At(257, y), 0xFF0000FFu);
    EXPECT_EQ(tex.At(511, y), 0xFF0000FFu);
  }
  // A picture already a power of two is taken as it is; an explicit size is honoured.
  fixtures::PngSpec small{2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}};
  file = fixtures::WritePng(small);
  ASSERT_TRUE(img::DecodeTexture(file.data(), file.size(), 0, 0, tex));
  EXPECT_EQ(Hex(tex.pixels), Hex(Pixels{0xFF010203, 0xFF040506}));
  ASSERT_TRUE(img::DecodeTexture(file.data(), file.size(), 8, 2, tex));
  EXPECT_EQ(tex.width, 8u);
  EXPECT_EQ(tex.height, 2u);
  EXPECT_FALSE(img::DecodeTexture(file.data(), 10, 0, 0, tex, nullptr, &err));
  EXPECT_TRUE(tex.pixels.empty());
}

TEST(ImageStretch, MipChainAveragesBlocks) {
  // 4 x 2 -> 2 x 1 -> 1 x 1; each level averages 2 x 2 (then 2 x 1) blocks, rounded.
  Image level0 = Make(4, 2, {0xFF000000, 0xFF000004, 0x00FFFFFF, 0x00FFFFFF,  //
                             0xFF000001, 0xFF000002, 0xFFFFFFFF, 0xFFFFFFFF});
  auto chain = img::BuildMipChain(level0, 0);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[1].width, 2u);
  EXPECT_EQ(chain[1].height, 1u);
  EXPECT_EQ(Hex(chain[1].pixels), Hex(Pixels{0xFF000002, 0x80FFFFFF}));
  EXPECT_EQ(chain[2].width, 1u);
  EXPECT_EQ(Hex(chain[2].pixels), Hex(Pixels{0xC0808081}));
  EXPECT_EQ(img::BuildMipChain(level0, 1).size(), 1u);
  EXPECT_EQ(img::BuildMipChain(level0, 2).size(), 2u);
  EXPECT_EQ(img::BuildMipChain(Make(512, 256, Pixels(512 * 256, 7)), 0).size(), 10u);
}

TEST(ImageStretch, StreamedTextureMatchesDecodeThenStretch) {
  // PNG textures are stretched row by row as the decoder hands the rows over (interlaced
  // files are decoded whole first); every route must give the same pixels as decoding and
  // then stretching.
  auto rgba = [](uint32_t w, uint32_t h) {
    fixtures::Bytes rows;
    uint32_t seed = 99;
    for (uint32_t i = 0; i < w * h * 4; ++i) rows.push_back(uint8_t((seed = seed * 1664525u + 1013904223u) >> 24));
    return rows;
  };
  struct Case { const char* name; uint32_t w, h; bool interlaced; uint32_t texW, texH; };
  const Case cases[] = {
      {"enlarge", 13, 7, false, 0, 0},
      {"enlarge interlaced", 13, 7, true, 0, 0},
      {"shrink by more than two", 13, 11, false, 4, 3},
      {"one row", 9, 1, false, 0, 0},
      {"one column", 1, 9, false, 0, 0},
      {"width only, height kept", 5, 3, false, 8, 0},
  };
  for (const auto& c : cases) {
    fixtures::PngSpec layout{c.w, c.h, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba(c.w, c.h), {}, {}, c.interlaced};
    fixtures::Bytes file = fixtures::WritePng(layout);
    Image picture, tex;
    ASSERT_TRUE(img::Decode(file.data(), file.size(), picture)) << c.name;
    ASSERT_TRUE(img::DecodeTexture(file.data(), file.size(), c.texW, c.texH, tex)) << c.name;
    bool pow2 = c.texW == 0 && c.texH == 0;
    uint32_t w = pow2 ? img::NextPowerOfTwo(c.w) : c.texW ? c.texW : c.w;
    uint32_t h = pow2 ? img::NextPowerOfTwo(c.h) : c.texH ? c.texH : c.h;
    Image want = img::Stretch(picture, w, h);
    EXPECT_EQ(tex.width, w) << c.name;
    EXPECT_EQ(tex.height, h) << c.name;
    EXPECT_EQ(Hex(tex.pixels), Hex(want.pixels)) << c.name;
  }
  // A file that breaks off in its pixel data gives nothing, not a half-written texture.
  fixtures::PngSpec layout{13, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba(13, 7)};
  fixtures::Bytes file = fixtures::WritePng(layout);
  Image tex;
  std::string err;
  EXPECT_FALSE(img::DecodeTexture(file.data(), file.size() - 30, 0, 0, tex, nullptr, &err));
  EXPECT_TRUE(tex.pixels.empty());
  EXPECT_EQ(tex.width, 0u);
  EXPECT_FALSE(err.empty());

  // BMP and JPEG take the decode-then-stretch route.
  fixtures::Bytes bmp = fixtures::WriteBmp({3, 1, 24, 0, 40, {}, {}, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0}});
  img::ImageInfo info;
  ASSERT_TRUE(img::DecodeTexture(bmp.data(), bmp.size(), 0, 0, tex, &info));
  EXPECT_EQ(info.width, 3u);
  EXPECT_EQ(info.fileFormat, img::FileFormat::Bmp);
  EXPECT_EQ(Hex(tex.pixels), Hex(Pixels{0xFFFF0000, 0xFF609F00, 0xFF009F60, 0xFF0000FF}));
}

TEST(ImageStretch, WideRowsAgreeWithTheFilterDefinition) {
  // The row loops work several pixels at a time with scalar tails; every width and each
  // channel must still follow the filter as defined: sample at (d + 0.5) s / D - 0.5,
  // weight rounded to 1/256, each pass rounding to nearest.
  struct Tap { uint32_t i0, i1, w; };
  auto taps = [](uint32_t s, uint32_t d) {
    std::vector<Tap> t;
    for (uint32_t i = 0; i < d; ++i) {
      double p256 = std::floor((double(2 * i + 1) * s - d) * 128.0 / d + 0.5);
      if (p256 <= 0) t.push_back({0, 0, 0});
      else if (uint32_t(p256) / 256 >= s - 1) t.push_back({s - 1, s - 1, 0});
      else t.push_back({uint32_t(p256) / 256, uint32_t(p256) / 256 + 1, uint32_t(p256) % 256});
    }
    return t;
  };
  auto mix = [](uint32_t a, uint32_t b, uint32_t w) {
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8)
      r |= ((((a >> sh) & 255) * (256 - w) + ((b >> sh) & 255) * w + 128) >> 8) << sh;
    return r;
  };
  uint32_t seed = 7;
  for (uint32_t sw : {1u, 2u, 3u, 5u, 8u, 13u, 37u})
    for (uint32_t dw : {1u, 4u, 7u, 8u, 9u, 16u, 23u, 64u, 100u}) {
      uint32_t sh = 1 + sw % 4, dh = 1 + dw % 5;
      Image src = Make(sw, sh, {});
      src.pixels.resize(size_t(sw) * sh);
      for (auto& p : src.pixels) p = (seed = seed * 1664525u + 1013904223u);
      auto tx = taps(sw, dw), ty = taps(sh, dh);
      Pixels want(size_t(dw) * dh);
      for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
          auto h = [&](uint32_t row) { return mix(src.At(tx[x].i0, row), src.At(tx[x].i1, row), tx[x].w); };
          want[size_t(y) * dw + x] = mix(h(ty[y].i0), h(ty[y].i1), ty[y].w);
        }
      Image got = img::Stretch(src, dw, dh);
      ASSERT_EQ(Hex(got.pixels), Hex(want)) << sw << "x" << sh << " -> " << dw << "x" << dh;
    }
}
