/*
 * Checks the picture decoder on PNG, JPEG and BMP files that the fixture writers build in memory.
 * Expected pixels are 0xAARRGGBB values with the top row first, and they are compared as hex text
 * where the match must be exact. The format tests write a file from a spec, decode it, and check
 * the pixels along with the reported ImageInfo. The failure tests start from intact files, then
 * cut or patch copies of them, so that a refusal can be traced to the damage. The last test puts
 * similar damage to CheckFile, which works without decoding.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "picture_writers.h"
#include "platform/image/image.h"

// The fixture specs name only the fields that matter for each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using fixtures::Bytes;
using img::FileFormat;
using img::Image;
using img::ImageInfo;
using img::SourceFormat;
using Pixels = std::vector<uint32_t>;

namespace {

// Turns pixels into text so that a failed comparison prints readable hex values. It is a template
// so that it takes whatever container Image uses as well as Pixels. One value needs 8 digits, a
// space and the terminator, 10 of the buffer's 16 bytes.
template <class V>
std::string Hex(const V& p) {
  std::string s;
  char buf[16];
  for (uint32_t v : p) std::snprintf(buf, sizeof buf, "%08X ", v), s += buf;
  return s;
}

// The CRC that PNG chunks carry, worked out bit by bit: it starts from all ones and is inverted at
// the end.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // When the low bit is set, 0 - 1 wraps to all ones and the polynomial is mixed in; otherwise
    // the mask is 0 and the step is a plain shift.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// The 12-byte OS/2 header has no field for the number of colours, so an 8-bit file must carry all
// 256 entries. The unused ones are filled with black.
std::vector<uint32_t> FullPalette(std::vector<uint32_t> p) {
  p.resize(256, 0);
  return p;
}

// The largest difference over the four 8-bit channels, alpha included. For 0xFFC03010 and
// 0xFFC1300E red differs by 1 and blue by 2, so the result is 2. The casts to int come before the
// subtraction, which may go below zero.
int MaxChannelDiff(uint32_t a, uint32_t b) {
  int m = 0;
  for (int sh = 0; sh < 32; sh += 8) m = std::max(m, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
  return m;
}

}  // namespace

TEST(ImageDecode, PngColourTypesBecomeArgb) {
  struct Case {
    const char* name;
    fixtures::PngSpec layout;
    Pixels want;
    // Describes how the file stored its pixels; the decoded pixels are 32-bit ARGB whatever this
    // says.
    SourceFormat format;
  };
  // Samples under 8 bits are packed from the high bit down: 0x1B is 00 01 10 11, so 2-bit grey
  // gives 0, 1, 2, 3, spread to 00, 55, AA, FF. A palette entry beyond the end of the alpha list
  // is opaque, as index 2 is in the first palette case. A pixel that matches the colour key keeps
  // its colour and loses only its alpha, and the reported format stays the one without alpha. The
  // 16-bit sample 0x8000 is 127.50 on the 8-bit scale and rounds to 0x80.
  const Case cases[] = {
      {"rgba 8", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x80, 0x00}},
       {0x44112233, 0x00FF0080}, SourceFormat::Argb8888},
      {"rgb 8", {2, 1, PNG_COLOR_TYPE_RGB, 8, {0x11, 0x22, 0x33, 0xFE, 0xDC, 0xBA}},
       {0xFF112233, 0xFFFEDCBA}, SourceFormat::Xrgb8888},
      {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7B}}, {0xFF000000, 0xFF7B7B7B}, SourceFormat::L8},
      {"grey 1", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}, SourceFormat::L8},
      {"grey 2", {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}, SourceFormat::L8},
      {"grey 4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x5F}}, {0xFF555555, 0xFFFFFFFF}, SourceFormat::L8},
      // 16-bit samples are scaled with rounding (0x01FF is 1.99 / 255), not cut to the high byte.
      {"grey 16", {3, 1, PNG_COLOR_TYPE_GRAY, 16, {0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
       {0xFF020202, 0xFFFFFFFF, 0xFF000000}, SourceFormat::L16},
      {"grey alpha 8", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80}}, {0x80404040}, SourceFormat::A8L8},
      {"rgba 16", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x01, 0xFF}},
       {0x02FF8000}, SourceFormat::Argb16},
      {"palette 8 with alpha", {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, {0x102030, 0x405060, 0x708090}, {0x00, 0x80}},
       {0xFF708090, 0x00102030, 0x80405060}, SourceFormat::Palette8},
      {"palette 2", {4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1B}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x00}},
       {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, SourceFormat::Palette8},
      {"grey key", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x41}, {}, {0x00, 0x40}}, {0x00404040, 0xFF414141}, SourceFormat::L8},
      {"rgb key", {2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}, {}, {0, 1, 0, 2, 0, 3}},
       {0x00010203, 0xFF010204}, SourceFormat::Xrgb8888},
  };
  for (const auto& c : cases) {
    Bytes file = fixtures::WritePng(c.layout);
    Image im;
    ImageInfo info;
    std::string err;
    // A file that does not decode ends the whole table, since the checks below would have no
    // picture to look at. Those checks are EXPECTs, so one wrong case does not hide the next.
    ASSERT_TRUE(img::Decode(file.data(), file.size(), im, &info, &err)) << c.name << ": " << err;
    EXPECT_EQ(im.width, c.layout.width) << c.name;
    EXPECT_EQ(im.height, c.layout.height) << c.name;
    EXPECT_EQ(Hex(im.pixels), Hex(c.want)) << c.name;
    EXPECT_EQ(info.format, c.format) << c.name;
    EXPECT_EQ(info.fileFormat, FileFormat::Png) << c.name;
    EXPECT_EQ(info.width, c.layout.width);
    // A PNG holds one flat picture, so depth and mip level count are both 1.
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 1u);
  }
}

TEST(ImageDecode, InterlacedPngComesOutInRowOrder) {
  // 9 x 7 touches every pass of the interlace, including partial blocks at the edges.
  fixtures::PngSpec layout{9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {}, true};
  Pixels want;
  for (uint32_t y = 0; y < 7; ++y)
    for (uint32_t x = 0; x < 9; ++x) {
      // Red alone tells the column and green alone the row, so a pixel put in the wrong place by
      // any pass shows up. The largest values, 8 * 20 = 160 and 6 * 30 = 180, still fit a byte.
      uint8_t r = uint8_t(x * 20), g = uint8_t(y * 30), b = uint8_t(x + y), a = uint8_t(255 - x);
      layout.rows.insert(layout.rows.end(), {r, g, b, a});
      // The file takes bytes in the order R, G, B, A while the expected value has alpha on top.
      // The last pixel (8, 6) is A0 B4 0E F7 in the file and 0xF7A0B40E here.
      want.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    }
  Bytes file = fixtures::WritePng(layout);
  Image im;
  ASSERT_TRUE(img::Decode(file.data(), file.size(), im));
  EXPECT_EQ(Hex(im.pixels), Hex(want));
}

TEST(ImageDecode, JpegColourAndGrey) {
  // Flat 8 x 8 blocks survive quality 100 within a step or two.
  const uint32_t colours[4] = {0xFFC03010, 0xFF20A0F0, 0xFF808080, 0xFFFFFFFF};
  Pixels src(16 * 16);
  // Each quarter of the picture is one flat 8 x 8 block, the unit JPEG transforms. Pixel (9, 3)
  // falls in column 1, row 0 and gets colours[1].
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) src[y * 16 + x] = colours[(y / 8) * 2 + x / 8];
  Bytes file = fixtures::WriteJpeg(16, 16, src, false);
  Image im;
  ImageInfo info;
  std::string err;
  ASSERT_TRUE(img::Decode(file.data(), file.size(), im, &info, &err)) << err;
  ASSERT_EQ(im.width, 16u);
  ASSERT_EQ(im.height, 16u);
  EXPECT_EQ(info.fileFormat, FileFormat::Jpeg);
  EXPECT_EQ(info.format, SourceFormat::Xrgb8888);
  for (size_t i = 0; i < src.size(); ++i) {
    // JPEG stores no alpha, so the decoder fills it in and it must be exact; the slack in the next
    // check is meant for the lossy colours.
    ASSERT_EQ(im.pixels[i] >> 24, 0xFFu) << i;
    ASSERT_LE(MaxChannelDiff(im.pixels[i], src[i]), 3) << i;
  }

  // For a grey file the writer is given bare grey values, not ARGB pixels.
  Pixels grey(8 * 8, 0x5A);
  file = fixtures::WriteJpeg(8, 8, grey, true);
  // im and info still hold the colour picture, so Decode has to replace them: a leftover coloured
  // pixel would fail the loop below.
  ASSERT_TRUE(img::Decode(file.data(), file.size(), im, &info, &err)) << err;
  EXPECT_EQ(info.format, SourceFormat::L8);
  for (uint32_t p : im.pixels) ASSERT_LE(MaxChannelDiff(p, 0xFF5A5A5A), 1);
}

TEST(ImageDecode, BmpVariantsBecomeArgb) {
  using fixtures::BmpSpec;
  // Entries are 0xRRGGBB with no alpha; the decoder is expected to make them opaque.
  const std::vector<uint32_t> pal = {0x000000, 0xFF8040, 0x10A0C0};
  struct Case {
    const char* name;
    BmpSpec layout;
    Pixels want;  // top row first
    SourceFormat format;
  };
  // The numbers in a spec are width, height, bits per pixel, compression and header size, then
  // come the masks, the palette and the stored bytes. In the 1-bit case the bottom row 0xA0 reads
  // 1, 0, 1 and the top row 0x40 reads 0, 1, 0. An RLE4 run alternates its two nibbles, so 04 12
  // gives indexes 1, 2, 1, 2. Values are little-endian: the bytes 00 7C are 0x7C00, full red in
  // 555, and five set bits widen to 0xFF. 24-bit pixels are stored blue first.
  const Case cases[] = {
      // Rows are stored bottom-up and padded to four bytes.
      {"1 bit", {3, 2, 1, 0, 40, {}, pal, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
       {0xFF000000, 0xFFFF8040, 0xFF000000, 0xFFFF8040, 0xFF000000, 0xFFFF8040}, SourceFormat::Palette8},
      {"4 bit", {3, 1, 4, 0, 40, {}, pal, {0x12, 0x00, 0, 0}}, {0xFFFF8040, 0xFF10A0C0, 0xFF000000}, SourceFormat::Palette8},
      {"8 bit", {2, 2, 8, 0, 40, {}, pal, {1, 2, 0, 0, 0, 1, 0, 0}},
       {0xFF000000, 0xFFFF8040, 0xFFFF8040, 0xFF10A0C0}, SourceFormat::Palette8},
      // Bottom row: a run of one, then three literal pixels (padded to a word); top row: a run of four.
      {"RLE8", {4, 2, 8, 1, 40, {}, pal, {0x01, 0x01, 0x00, 0x03, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x00, 0x01}},
       {0xFF10A0C0, 0xFF10A0C0, 0xFF10A0C0, 0xFF10A0C0, 0xFFFF8040, 0xFF10A0C0, 0xFF000000, 0xFFFF8040}, SourceFormat::Palette8},
      {"RLE4", {4, 1, 4, 2, 40, {}, pal, {0x04, 0x12, 0x00, 0x01}},
       {0xFFFF8040, 0xFF10A0C0, 0xFFFF8040, 0xFF10A0C0}, SourceFormat::Palette8},
      {"16 bit 555", {3, 1, 16, 0, 40, {}, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, SourceFormat::Xrgb1555},
      {"16 bit 565", {2, 1, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {}, {0xE0, 0x07, 0x1F, 0xF8}},
       {0xFF00FF00, 0xFFFF00FF}, SourceFormat::Rgb565},
      {"24 bit padded", {3, 1, 24, 0, 40, {}, {}, {0x01, 0x02, 0x03, 0x40, 0x50, 0x60, 0xFF, 0xFE, 0xFD, 0, 0, 0}},
       {0xFF030201, 0xFF605040, 0xFFFDFEFF}, SourceFormat::Rgb888},
      // The fourth byte of a plain 32-bit pixel is padding, whatever it holds.
      {"32 bit plain", {2, 1, 32, 0, 40, {}, {}, {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x7F}},
       {0xFF030201, 0xFF060504}, SourceFormat::Xrgb8888},
      {"32 bit with alpha mask", {2, 1, 32, 3, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
       {0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, 0x7F}},
       {0x00030201, 0x7F060504}, SourceFormat::Argb8888},
      {"32 bit masks, no alpha", {1, 1, 32, 3, 40, {0x00FF0000, 0x0000FF00, 0x000000FF}, {}, {0x01, 0x02, 0x03, 0x10}},
       {0xFF030201}, SourceFormat::Xrgb8888},
      {"top-down", {1, -2, 24, 0, 40, {}, {}, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0}},
       {0xFF030201, 0xFF060504}, SourceFormat::Rgb888},
      {"OS/2 header", {2, 1, 8, 0, 12, {}, FullPalette(pal), {2, 1, 0, 0}}, {0xFF10A0C0, 0xFFFF8040}, SourceFormat::Palette8},
  };
  for (const auto& c : cases) {
    Bytes file = fixtures::WriteBmp(c.layout);
    Image im;
    ImageInfo info;
    std::string err;
    ASSERT_TRUE(img::Decode(file.data(), file.size(), im, &info, &err)) << c.name << ": " << err;
    EXPECT_EQ(im.width, uint32_t(c.layout.width)) << c.name;
    // A negative height only means that the top row is stored first; the decoded height for -2 is
    // 2.
    EXPECT_EQ(im.height, uint32_t(std::abs(c.layout.height))) << c.name;
    EXPECT_EQ(Hex(im.pixels), Hex(c.want)) << c.name;
    EXPECT_EQ(info.format, c.format) << c.name;
    EXPECT_EQ(info.fileFormat, FileFormat::Bmp) << c.name;
    EXPECT_EQ(info.height, uint32_t(std::abs(c.layout.height))) << c.name;
  }
}

TEST(ImageDecode, FormatComesFromTheContent) {
  struct Case { Bytes head; FileFormat want; };
  // The whole 8-byte signature is needed for PNG, so 7 bytes of it are not enough. JPEG needs more
  // than its first two bytes, while BMP is known by two letters.
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, FileFormat::Png},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, FileFormat::Unknown},
      {{0xFF, 0xD8, 0xFF, 0xE0}, FileFormat::Jpeg},
      {{0xFF, 0xD8}, FileFormat::Unknown},
      {{'B', 'M'}, FileFormat::Bmp},
      {{'G', 'I', 'F', '8', '9', 'a'}, FileFormat::Unknown},
      {{}, FileFormat::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(img::DetectFormat(c.head.data(), c.head.size()), c.want);
  // A null pointer must be turned away before the first byte is read, even when the size claims 8
  // bytes.
  EXPECT_EQ(img::DetectFormat(nullptr, 8), FileFormat::Unknown);

  // ReadInfo reads only the header: the size of a big picture without decoding it.
  fixtures::PngSpec big{300, 200, PNG_COLOR_TYPE_GRAY, 8, Bytes(300 * 200, 0x80)};
  Bytes file = fixtures::WritePng(big);
  ImageInfo info;
  // The signature takes 8 bytes and the IHDR chunk 25, so the size is known after 33 and a prefix
  // of 60 will do.
  ASSERT_TRUE(img::ReadInfo(file.data(), 60, info)) << "IHDR lies in the first bytes";
  EXPECT_EQ(info.width, 300u);
  EXPECT_EQ(info.height, 200u);
}

TEST(ImageDecode, BrokenFilesFailCleanly) {
  fixtures::PngSpec layout{4, 4, PNG_COLOR_TYPE_RGB, 8, {}};
  // 4 x 4 pixels of 3 bytes need 48 bytes.
  for (int i = 0; i < 48; ++i) layout.rows.push_back(uint8_t(i * 37));
  const Bytes png = fixtures::WritePng(layout);
  Pixels jpgSrc(32 * 32);
  // The multiplication scatters the colours, which compress badly, so the JPEG is long enough for
  // the cut at 200 bytes to lie inside it.
  for (size_t i = 0; i < jpgSrc.size(); ++i) jpgSrc[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const Bytes jpg = fixtures::WriteJpeg(32, 32, jpgSrc, false);
  // A row is 4 * 3 = 12 bytes, already a multiple of four, so 48 bytes hold all the rows without
  // padding.
  const Bytes bmp = fixtures::WriteBmp({4, 4, 24, 0, 40, {}, {}, Bytes(48, 0x11)});

  // n must not exceed the size of b, as the end iterator is not checked.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
  // Works on a copy, so the intact files are still there for the checks at the end. at() throws if
  // a patch would run past the file.
  auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
    for (uint8_t x : v) b.at(at++) = x;
    return b;
  };
  // An IHDR claiming 20000 x 1, with its CRC made right so that only the size is wrong.
  auto withSize = [](Bytes b, uint32_t w, uint32_t h) {
    // Width and height follow the signature (8), the chunk length (4) and the chunk type (4), at
    // offsets 16 and 20, high byte first.
    for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(w >> (24 - 8 * i)), b[20 + i] = uint8_t(h >> (24 - 8 * i));
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and is stored
    // right behind them at offset 29.
    uint32_t crc = Crc32(b.data() + 12, 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return b;
  };
  struct Case { const char* name; Bytes data; };
  // Cutting 20 bytes off the PNG removes the 12-byte IEND chunk and 8 bytes before it. A picture
  // of 16384 x 16384 would have 268435456 pixels. The BMP patches rely on its layout: header size
  // at offset 14, width at 18 and bits per pixel at 28, low byte first.
  const Case cases[] = {
      {"empty", {}},
      {"unknown", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
      {"png signature only", cut(png, 8)},
      {"png cut in IHDR", cut(png, 20)},
      {"png cut in the pixel data", cut(png, png.size() - 20)},
      {"png bad IHDR crc", patched(png, 29, {0xDE, 0xAD})},
      {"png too wide", withSize(png, 20000, 1)},
      {"png too many pixels", withSize(png, 16384, 16384)},
      {"png no pixels", withSize(png, 0, 4)},
      {"jpeg cut in half", cut(jpg, jpg.size() / 2)},
      {"jpeg cut after the header", cut(jpg, 200)},
      {"jpeg start only", {0xFF, 0xD8, 0xFF}},
      {"bmp header only", cut(bmp, 14)},
      {"bmp cut in the pixels", cut(bmp, bmp.size() - 10)},
      {"bmp 7 bits", patched(bmp, 28, {7})},
      {"bmp zero width", patched(bmp, 18, {0, 0, 0, 0})},
      {"bmp huge", patched(bmp, 18, {0x00, 0x00, 0x01, 0x00})},  // 65536 wide
      {"bmp unknown header size", patched(bmp, 14, {8, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    Image im;
    // Old contents are planted on purpose: a failed Decode must empty the image, so that a caller
    // never mistakes an earlier picture for the new one.
    im.width = 5;
    im.pixels.assign(3, 1);
    std::string err;
    // The info pointer may be null, and a failure still has to leave a message in err.
    EXPECT_FALSE(img::Decode(c.data.data(), c.data.size(), im, nullptr, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
    EXPECT_TRUE(im.pixels.empty()) << c.name;
    EXPECT_EQ(im.width, 0u) << c.name;
  }
  Image im;
  // A null pointer is refused whatever the size says, and info and err may be left out.
  EXPECT_FALSE(img::Decode(nullptr, 10, im));
  // The intact files do decode: the cases above fail for the damage alone.
  EXPECT_TRUE(img::Decode(png.data(), png.size(), im));
  EXPECT_TRUE(img::Decode(jpg.data(), jpg.size(), im));
  EXPECT_TRUE(img::Decode(bmp.data(), bmp.size(), im));
}

// The start-up check of a picture made later reads no pixels, yet must catch a cut-off
// file wherever it was cut, and the header faults the decoder refuses first.
TEST(ImageDecode, CheckFileFindsCutAndOversizedFilesWithoutDecoding) {
  fixtures::PngSpec layout{4, 4, PNG_COLOR_TYPE_RGB, 8, {}};
  for (int i = 0; i < 48; ++i) layout.rows.push_back(uint8_t(i * 37));
  const Bytes png = fixtures::WritePng(layout);
  ImageInfo info;
  std::string err;
  ASSERT_TRUE(img::CheckFile(png.data(), png.size(), info, &err)) << err;
  EXPECT_EQ(info.width, 4u);
  // Tries each shorter length from 0 up to one byte less than the file. Even the longest lacks the
  // last byte of the end chunk, so none may pass.
  for (size_t n = 0; n < png.size(); ++n) {
    // Emptied first, so that the message checked below comes from this call and not from the
    // previous cut.
    err.clear();
    EXPECT_FALSE(img::CheckFile(png.data(), n, info, &err)) << "cut to " << n << " bytes";
    EXPECT_FALSE(err.empty()) << n;
  }
  // A chunk that claims more bytes than the file holds, with the file's end still there.
  Bytes longChunk = png;
  // Offset 33 is the 8 signature bytes plus the 25 of IHDR. Lengths are stored high byte first, so
  // the chunk now claims at least 0x7F000000 bytes.
  longChunk[33] = 0x7F;  // the length of the chunk after IHDR
  EXPECT_FALSE(img::CheckFile(longChunk.data(), longChunk.size(), info, &err));
  // Header faults: too large a BMP.
  Bytes bmp = fixtures::WriteBmp({4, 4, 24, 0, 40, {}, {}, Bytes(48, 0x11)});
  // The width is a little-endian number at offset 18, so its third byte counts in steps of 65536.
  bmp[20] = 1;  // 65536 + 4 wide
  EXPECT_FALSE(img::CheckFile(bmp.data(), bmp.size(), info, &err));
}
