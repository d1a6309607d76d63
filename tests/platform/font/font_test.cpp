#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>

namespace {

// The face names as the data gives them, in code page 932.
const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
const char* const kMincho = "\x82\x6C\x82\x72 \x96\xBE\x92\xA9";                  // ＭＳ 明朝
const char* const kPGothic = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック

constexpr uint32_t kA = 0x82A0;        // あ
constexpr uint32_t kKan = 0x8ABF;      // 漢
constexpr uint32_t kLongMark = 0x815B; // ー
constexpr uint32_t kIdeographicSpace = 0x8140;

std::shared_ptr<font::Font> Open(const char* face, int height, int weight = 0, bool italic = false) {
  auto f = font::OpenFont({face, height, weight, italic});
  EXPECT_NE(f, nullptr) << face << " " << height;
  return f;
}

int InkSum(const font::Glyph& g) { return std::accumulate(g.coverage.begin(), g.coverage.end(), 0); }

// The coverage bitmap is well formed and its black box is tight: every edge of the
// box has ink, nothing lies in the row padding, and every level is one of the 17.
void ExpectWellFormed(const font::Glyph& g, const std::string& what) {
  ASSERT_GE(g.blackBoxX, 1) << what;
  ASSERT_GE(g.blackBoxY, 1) << what;
  EXPECT_EQ(g.stride % 4, 0) << what;
  EXPECT_GE(g.stride, g.blackBoxX) << what;
  EXPECT_LT(g.stride, g.blackBoxX + 4) << what;
  ASSERT_EQ(g.coverage.size(), static_cast<size_t>(g.stride) * g.blackBoxY) << what;
  EXPECT_EQ(g.cellIncY, 0) << what;
  bool top = false, bottom = false, left = false, right = false;
  for (int y = 0; y < g.blackBoxY; ++y)
    for (int x = 0; x < g.stride; ++x) {
      const uint8_t v = g.coverage[y * g.stride + x];
      EXPECT_LE(v, 16) << what << " at " << x << "," << y;
      if (x >= g.blackBoxX) {
        EXPECT_EQ(v, 0) << what << " ink in the row padding at " << x << "," << y;
        continue;
      }
      if (v == 0) continue;
      top |= y == 0;
      bottom |= y == g.blackBoxY - 1;
      left |= x == 0;
      right |= x == g.blackBoxX - 1;
    }
  EXPECT_TRUE(top && bottom && left && right) << what << ": the black box is not the ink's box";
}

TEST(Font, MapsTheDataFacesToTheInstalledJapaneseFaces) {
  struct Case { const char* face; const char* family; const char* file; };
  const Case cases[] = {
      {kGothic, "IPAGothic", "ipag.ttf"},   {kMincho, "IPAMincho", "ipam.ttf"},
      {kPGothic, "IPAPGothic", "ipagp.ttf"}, {"MS Gothic", "IPAGothic", "ipag.ttf"},
      {"ms mincho", "IPAMincho", "ipam.ttf"}, {"", "IPAGothic", "ipag.ttf"},
      {"\x81", "IPAGothic", "ipag.ttf"},    // not code page 932 at all
  };
  for (const auto& c : cases) {
    const font::FaceInfo info = font::ResolveFace(c.face);
    EXPECT_EQ(info.family, c.family) << c.face;
    ASSERT_FALSE(info.file.empty()) << c.face;
    EXPECT_EQ(std::filesystem::canonical(info.file).filename(), c.file) << c.face << " -> " << info.file;
  }
}

TEST(Font, FacesWithoutKanjiFallBackToAJapaneseFace) {
  // An unknown name, and an installed face that has no kanji.
  for (const char* face : {"No Such Face At All", "DejaVu Sans"}) {
    auto f = Open(face, 60);
    ASSERT_NE(f, nullptr);
    font::Glyph kan, missing;
    ASSERT_TRUE(f->GetGlyph(kKan, kan)) << face;
    f->GetGlyphUnicode(0xE000, missing);  // private use: the face's missing-glyph box
    EXPECT_EQ(kan.cellIncX, 60) << face;
    EXPECT_GT(InkSum(kan), 0) << face;
    EXPECT_TRUE(kan.coverage != missing.coverage) << face << " drew kanji as the missing-glyph box ("
                                                  << f->Face().family << ")";
  }
}

TEST(Font, CellMetricsFollowTheRequestedHeight) {
  struct Case { const char* face; int height; int cell; int em; };
  const Case cases[] = {
      {kGothic, 60, 60, 60}, {kMincho, 60, 60, 60}, {kGothic, 34, 34, 34},
      {kGothic, -18, 18, 18},  // a negative height asks for the em
      {kMincho, -36, 36, 36},
  };
  for (const auto& c : cases) {
    auto f = Open(c.face, c.height);
    ASSERT_NE(f, nullptr);
    const font::TextMetrics& m = f->GetTextMetrics();
    EXPECT_EQ(m.height, c.cell) << c.height;
    EXPECT_EQ(m.emHeight, c.em) << c.height;
    EXPECT_EQ(m.ascent + m.descent, m.height) << c.height;
    EXPECT_EQ(m.internalLeading, m.height - m.emHeight) << c.height;
    // The baseline sits near seven eighths of the cell, as in the faces the data names.
    EXPECT_NEAR(m.ascent, c.cell * 0.88, 1.0) << c.height;
    EXPECT_EQ(m.aveCharWidth, c.em / 2) << c.height;
    EXPECT_GE(m.maxCharWidth, c.em) << c.height;
  }
  auto dflt = font::OpenFont({kGothic, 0, 0, false});
  ASSERT_NE(dflt, nullptr);
  EXPECT_GT(dflt->GetTextMetrics().height, 0);
}

TEST(Font, RefusesAbsurdSizesAndCachesFonts) {
  EXPECT_EQ(font::OpenFont({kGothic, font::kMaxCellHeight + 1, 0, false}), nullptr);
  EXPECT_EQ(font::OpenFont({kGothic, -100000, 0, false}), nullptr);
  auto a = Open(kGothic, 60), b = Open(kGothic, 60), c = Open(kGothic, 40), d = Open(kGothic, 60, 700);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  EXPECT_EQ(Open("MS Gothic", 60), a);  // the same face under another name
}

TEST(Font, GlyphsSitInTheCellAsTheLayoutExpects) {
  // Window text at size 30 renders at a 60-pixel cell. Expected: the cell increment,
  // and where the black box's top and bottom lie relative to the baseline (y upward).
  struct Case { uint32_t code; const char* what; int incX; int topMin, topMax, bottomMin, bottomMax; };
  const Case cases[] = {
      {kA, "a", 60, 40, 53, -8, 2},          // sits on the baseline, rises to near the ascent
      {kKan, "kan", 60, 40, 53, -8, 2},
      {'g', "g", 30, 25, 38, -14, -3},       // x-height with a descender
      {'A', "A", 30, 38, 50, -1, 4},         // capital on (these faces: just above) the baseline
      {kLongMark, "long mark", 60, 20, 35, 15, 30},  // a bar in the middle of the cell
      {'.', "dot", 30, 1, 10, -1, 1},
      {0xB1, "half-width katakana a", 30, 36, 50, -8, 2},
  };
  for (const char* face : {kGothic, kMincho}) {
    auto f = Open(face, 60);
    ASSERT_NE(f, nullptr);
    const font::TextMetrics& m = f->GetTextMetrics();
    for (const auto& c : cases) {
      const std::string what = std::string(c.what) + (face == kGothic ? " gothic" : " mincho");
      font::Glyph g;
      ASSERT_TRUE(f->GetGlyph(c.code, g)) << what;
      ExpectWellFormed(g, what);
      EXPECT_EQ(g.cellIncX, c.incX) << what;
      const int top = g.originY, bottom = g.originY - g.blackBoxY;
      EXPECT_GE(top, c.topMin) << what;
      EXPECT_LE(top, c.topMax) << what;
      EXPECT_GE(bottom, c.bottomMin) << what;
      EXPECT_LE(bottom, c.bottomMax) << what;
      // The box lies inside the cell: the typewriter copies rows ascent - originY on.
      EXPECT_GE(m.ascent - g.originY, 0) << what;
      EXPECT_LE(m.ascent - g.originY + g.blackBoxY, m.height) << what;
      EXPECT_GE(g.originX, 0) << what;
      EXPECT_LE(g.originX + g.blackBoxX, g.cellIncX) << what;
      EXPECT_NE(std::find(g.coverage.begin(), g.coverage.end(), 16), g.coverage.end()) << what << ": no full ink";
    }
  }
}

TEST(Font, InklessAndInvalidCharacters) {
  auto f = Open(kGothic, 60);
  ASSERT_NE(f, nullptr);
  struct Case { uint32_t code; bool ok; int incX; };
  const Case cases[] = {
      {' ', true, 30}, {kIdeographicSpace, true, 60},
      {0x81, false, 0},    // a lone lead byte: the text ended in the middle of a character
      {0x8100, false, 0},  // a lead byte with an impossible second byte
      {0x12345, false, 0},
  };
  for (const auto& c : cases) {
    font::Glyph g;
    g.coverage.assign(100, 7);  // what a previous glyph left in the reused buffer
    EXPECT_EQ(f->GetGlyph(c.code, g), c.ok) << std::hex << c.code;
    EXPECT_EQ(g.cellIncX, c.incX) << std::hex << c.code;
    // A 1 x 1 box of no ink, with the bitmap a reader of the box expects.
    EXPECT_EQ(g.blackBoxX, 1) << std::hex << c.code;
    EXPECT_EQ(g.blackBoxY, 1) << std::hex << c.code;
    EXPECT_EQ(g.stride, 4) << std::hex << c.code;
    EXPECT_EQ(g.coverage, std::vector<uint8_t>(4, 0)) << std::hex << c.code;
  }
}

TEST(Font, SyntheticBoldAndItalicKeepTheCell) {
  auto regular = Open(kGothic, 60), bold = Open(kGothic, 60, 700), heavy = Open(kGothic, 60, 900),
       italic = Open(kGothic, 60, 0, true), normal400 = Open(kGothic, 60, 400);
  ASSERT_TRUE(regular && bold && heavy && italic && normal400);
  EXPECT_EQ(normal400, regular);  // 0 and 400 are both the normal weight
  EXPECT_TRUE(bold->Face().syntheticBold);
  EXPECT_TRUE(italic->Face().syntheticItalic);
  EXPECT_FALSE(regular->Face().syntheticBold);
  font::Glyph r, b, i;
  for (uint32_t code : {kA, kKan, uint32_t{'g'}}) {
    ASSERT_TRUE(regular->GetGlyph(code, r));
    ASSERT_TRUE(bold->GetGlyph(code, b));
    ASSERT_TRUE(italic->GetGlyph(code, i));
    ExpectWellFormed(b, "bold");
    ExpectWellFormed(i, "italic");
    EXPECT_GT(InkSum(b), InkSum(r) * 11 / 10) << std::hex << code << ": bold is not heavier";
    EXPECT_GT(b.blackBoxX, r.blackBoxX) << std::hex << code;
    EXPECT_EQ(b.cellIncX, r.cellIncX) << std::hex << code;
    EXPECT_EQ(i.cellIncX, r.cellIncX) << std::hex << code;
    EXPECT_GT(i.blackBoxX, r.blackBoxX) << std::hex << code << ": italic is not slanted";
    EXPECT_EQ(i.blackBoxY, r.blackBoxY) << std::hex << code;
  }
}

TEST(Font, CoverageRoundsToTheNearestOfSeventeenLevels) {
  // Anti-aliased edges use the levels in between, not only 0 and 16.
  auto f = Open(kMincho, 60);
  ASSERT_NE(f, nullptr);
  font::Glyph g;
  ASSERT_TRUE(f->GetGlyph(kKan, g));
  bool seen[17] = {};
  for (uint8_t v : g.coverage) seen[std::min<int>(v, 16)] = true;
  EXPECT_GE(std::count(std::begin(seen), std::end(seen), true), 12);
}

// Texels the glyph copy must leave alone surround the block it writes.
constexpr uint32_t kGuard = 0xDEADBEEF;

struct Texture {
  int width, height, pitch;
  std::vector<uint32_t> texels;
  Texture(int w, int h, int pitchExtra) : width(w), height(h), pitch(w + pitchExtra),
        texels(static_cast<size_t>(pitch) * (h + 1), kGuard) {}
  uint32_t At(int x, int y) const { return texels[static_cast<size_t>(y) * pitch + x]; }
};

font::Glyph Pattern(int w, int h, int originX, int originY) {
  font::Glyph g;
  g.blackBoxX = w;
  g.blackBoxY = h;
  g.originX = originX;
  g.originY = originY;
  g.stride = (w + 3) & ~3;
  g.coverage.assign(static_cast<size_t>(g.stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.coverage[y * g.stride + x] = static_cast<uint8_t>((x + 2 * y) % 17);
  return g;
}

TEST(Font, CopiesGlyphsIntoTexelsInBounds) {
  // The texel for each bitmap pixel, computed independently of the copy.
  auto expected = [](const font::Glyph& g, int ascent, int rows, int x, int y) -> uint32_t {
    const int64_t r = y - (static_cast<int64_t>(ascent) - g.originY), c = static_cast<int64_t>(x) - g.originX;
    if (y >= rows) return kGuard;
    if (r < 0 || r >= g.blackBoxY || c < 0 || c >= g.stride) return 0x00FFFFFF;
    return static_cast<uint32_t>(g.coverage[r * g.stride + c] * 255 / 16) << 24 | 0x00FFFFFF;
  };
  struct Case { const char* what; font::Glyph glyph; int ascent, rows, texW, texH; };
  const Case cases[] = {
      {"inside", Pattern(5, 4, 2, 40), 44, 20, 16, 16},
      {"larger than the texture", Pattern(40, 50, 3, 45), 50, 60, 16, 16},
      {"negative origin x", Pattern(9, 5, -6, 50), 52, 16, 16, 16},
      {"above the top", Pattern(6, 8, 1, 60), 52, 16, 16, 16},   // topRow = -8
      {"below the cell", Pattern(6, 8, 1, -30), 10, 16, 16, 16},  // rows past the cell
      {"right of the texture", Pattern(6, 3, 14, 10), 10, 16, 16, 16},
      {"far away", Pattern(3, 3, 100000, -100000), 10, 16, 16, 16},
      {"extreme origins", Pattern(3, 3, INT32_MIN + 1, INT32_MIN + 1), 10, 16, 16, 16},
      {"extreme origins upward", Pattern(3, 3, INT32_MAX - 1, INT32_MAX - 1), 10, 16, 16, 16},
      {"fewer rows than the texture", Pattern(5, 10, 0, 10), 10, 6, 16, 16},
  };
  for (const auto& c : cases) {
    Texture tex(c.texW, c.texH, 3);
    font::CopyGlyphToTexels(c.glyph, c.ascent, c.rows, tex.texels.data(), tex.width, tex.height, tex.pitch);
    for (int y = 0; y <= tex.height; ++y)
      for (int x = 0; x < tex.pitch; ++x) {
        const bool inBlock = y < tex.height && x < tex.width;
        const uint32_t want = inBlock ? expected(c.glyph, c.ascent, c.rows, x, y) : kGuard;
        ASSERT_EQ(tex.At(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

TEST(Font, GlyphCopyTrustsOnlyTheBitmapItHas) {
  // A record whose numbers promise more bitmap than it carries.
  font::Glyph g = Pattern(8, 8, 0, 8);
  g.coverage.resize(g.stride * 3 + 1);
  Texture tex(16, 16, 0);
  font::CopyGlyphToTexels(g, 8, 16, tex.texels.data(), tex.width, tex.height, tex.pitch);
  EXPECT_EQ(tex.At(0, 3), 0x00FFFFFFu);  // rows past the bitmap stay transparent
  EXPECT_EQ(tex.At(1, 2), static_cast<uint32_t>(5 * 255 / 16) << 24 | 0x00FFFFFF);

  // A real glyph at a cell larger than its texture, as a window whose font is bigger
  // than its glyph texture would have.
  auto f = Open(kGothic, 200);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->GetGlyph(kKan, g));
  Texture small(60, 60, 0);
  font::CopyGlyphToTexels(g, f->GetTextMetrics().ascent, f->GetTextMetrics().height, small.texels.data(), 60, 60, 60);
  EXPECT_EQ(small.texels.back(), kGuard);  // the guard row after the block
}

}  // namespace
