/*
 * Checks how a point on a palette bitmap becomes a region number, and how that number and an event
 * lead to lines of script text. MakeBmp builds file bytes in memory, ParseBitmap takes them in,
 * and Sample or RegionAt turns a point into the value stored in the pixel there, with 0 as the
 * answer off the map. ParseText feeds script text to the same kind of object, and CheckLines asks
 * it for lines by region and event. The TouchMapLoad tests go through the disk instead: files are
 * written and entered in the shared g_LooseFileIndex before Load is called, and TearDown takes
 * both away again.
 */
#include "gfx2d/touch_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/package_index.h"

namespace {

// Low byte first, the byte order of BMP header fields; the shifts give the same bytes on a host of
// either byte order. The vector is not grown here, so the caller must have sized it past the last
// byte written.
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The tests fill this by position, so the order of the fields matters: {4, 2, 8, 1} sets
// compression to 1, and {4, 2, 8, 0, 12} sets infoSize to 12. A field added or moved in the middle
// would change what those cases test without a compile error.
struct BmpSpec {
  int32_t width = 1, height = 1;
  uint16_t depth = 8;
  uint32_t compression = 0;
  uint32_t infoSize = 40;
};

// A palette bitmap as a paint program writes it: file header, 40-byte info header,
// palette, then the pixel rows exactly as given (bottom row first, padded by the caller).
std::vector<uint8_t> MakeBmp(const BmpSpec& s, const std::vector<uint8_t>& rows) {
  // Four bytes for each palette entry: depth 8 gives 256 * 4 = 1024 bytes, so the pixels start at
  // 54 + 1024 = 1078. Depths above 8 get no palette and their pixels start at 54.
  const uint32_t palette = s.depth <= 8 ? (1u << s.depth) * 4 : 0;
  std::vector<uint8_t> b(54 + palette, 0);
  b[0] = 'B';
  b[1] = 'M';
  // The rows are not in b yet, so the file size is a sum, while the pixel offset written next is
  // b.size() alone. Both depend on the rows being appended last: for the 13 x 3 picture the offset
  // is 1078 and the file size 1078 + 48 = 1126.
  PutU32(b, 2, uint32_t(b.size() + rows.size()));
  PutU32(b, 10, uint32_t(b.size()));
  // Just the size field follows the spec; the fields after it keep their 40-byte layout whatever
  // it says. The "core header" case therefore differs from an accepted file in this number alone.
  PutU32(b, 14, s.infoSize);
  PutU32(b, 18, uint32_t(s.width));
  // A negative height is stored as its two's complement, -2 as 0xFFFFFFFE, which is how a BMP
  // marks rows that run from the top down.
  PutU32(b, 22, uint32_t(s.height));
  PutU16(b, 26, 1);
  PutU16(b, 28, s.depth);
  PutU32(b, 30, s.compression);
  PutU32(b, 34, uint32_t(rows.size()));
  // A grey ramp: entry n gets n in its three colour bytes and keeps 0 in the fourth.
  for (uint32_t i = 0; i < palette; i += 4) b[54 + i] = b[55 + i] = b[56 + i] = uint8_t(i / 4);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

struct Probe {
  int column, row;  // row 0 is the bottom row
  int32_t region;
};

// Samples the centre of each pixel named in probes.
void CheckProbes(const TouchMap& map, const std::vector<Probe>& probes, const char* what) {
  for (const Probe& p : probes) {
    const float u = (p.column + 0.5f) / map.mapWidth;
    const float v = (p.row + 0.5f) / map.mapHeight;
    EXPECT_EQ(map.Sample(u, v), p.region) << what << " column " << p.column << " row " << p.row;
  }
}

TEST(TouchMapBitmap, EightBitRowsArePaddedToFourBytes) {
  // 13 pixels wide: 13 bytes of pixels and 3 of padding per row.
  std::vector<uint8_t> rows;
  for (int r = 0; r < 3; ++r) {
    // The value names its place, row * 100 + column, so a wrong row stride shows up as a wrong
    // number. The largest, 212, still fits a byte and differs from the padding value 0xEE (238).
    for (int c = 0; c < 13; ++c) rows.push_back(uint8_t(r * 100 + c));
    rows.insert(rows.end(), {0xEE, 0xEE, 0xEE});
  }
  const std::vector<uint8_t> file = MakeBmp({13, 3, 8}, rows);
  TouchMap map;
  ASSERT_TRUE(map.ParseBitmap(file.data(), file.size()));
  EXPECT_EQ(map.mapWidth, 13);
  EXPECT_EQ(map.mapHeight, 3);
  EXPECT_EQ(map.bitsPerPixel, 8);
  EXPECT_EQ(map.byteCount, 48);
  CheckProbes(map, {{0, 0, 0}, {12, 0, 12}, {0, 1, 100}, {7, 1, 107}, {12, 2, 212}}, "8-bit");
  // v counts from the bottom: the file's first row is at the bottom of the picture.
  EXPECT_EQ(map.Sample(0.0f, 0.0f), 0);
  // 0.999 * 3 rows is 2.997, which falls in row 2, whose first pixel holds 200.
  EXPECT_EQ(map.Sample(0.0f, 0.999f), 200);
}

TEST(TouchMapBitmap, FourBitHighNibbleIsTheLeftPixel) {
  // 5 pixels at 4 bits: 3 bytes of pixels, 1 of padding.
  const std::vector<uint8_t> rows = {0x12, 0x34, 0x50, 0x00, 0xAB, 0xCD, 0xE0, 0x00};
  const std::vector<uint8_t> file = MakeBmp({5, 2, 4}, rows);
  TouchMap map;
  ASSERT_TRUE(map.ParseBitmap(file.data(), file.size()));
  // 5 pixels * 4 bits = 20 bits, rounded up to 3 bytes and then to a 4-byte row; two rows make 8.
  // Column 4 has the high half of the third byte to itself.
  EXPECT_EQ(map.byteCount, 8);
  CheckProbes(map,
              {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {0, 1, 0xA}, {3, 1, 0xD}, {4, 1, 0xE}},
              "4-bit");
}

TEST(TouchMapBitmap, OneBitMostSignificantBitIsTheLeftPixel) {
  // 10 pixels at 1 bit: 2 bytes of pixels, 2 of padding; padding bits set to catch
  // reads past the row.
  const std::vector<uint8_t> rows = {0x80, 0x7F, 0xFF, 0xFF,   // bottom: 1 0 0 0 0 0 0 0 | 0 1
                                     0x00, 0x00, 0xFF, 0xFF,   // middle: all 0
                                     0x7F, 0xC0, 0xFF, 0xFF};  // top: 0 1 1 1 1 1 1 1 | 1 1
  const std::vector<uint8_t> file = MakeBmp({10, 3, 1}, rows);
  TouchMap map;
  ASSERT_TRUE(map.ParseBitmap(file.data(), file.size()));
  EXPECT_EQ(map.byteCount, 12);
  CheckProbes(map,
              {{0, 0, 1}, {1, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 1}, {5, 1, 0}, {9, 1, 0}, {0, 2, 0}, {1, 2, 1},
               {9, 2, 1}},
              "1-bit");
}

TEST(TouchMapBitmap, PointsOffTheMapHaveNoRegion) {
  const std::vector<uint8_t> file = MakeBmp({1, 1, 8}, {7, 0, 0, 0});
  TouchMap map;
  ASSERT_TRUE(map.ParseBitmap(file.data(), file.size()));
  struct Case {
    float u, v;
    int32_t region;
  };
  // The map covers 0 up to but not including 1 on both axes. With a single pixel of value 7, a
  // result of 0 can come from the range check alone. -0.01 would truncate to column 0 if it were
  // converted before being checked, and NaN fails every ordered comparison, so a check written as
  // "below 0 or at least 1" would let it through.
  const std::vector<Case> cases = {{0.5f, 0.5f, 7}, {0.0f, 0.0f, 7},  {0.9999999f, 0.9999999f, 7},
                                   {-0.01f, 0.5f, 0}, {1.0f, 0.5f, 0}, {0.5f, 1.0f, 0},
                                   {0.5f, -3.0f, 0},  {NAN, 0.5f, 0},  {0.5f, INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(map.Sample(c.u, c.v), c.region) << c.u << ", " << c.v;
  map.FreeBits();
  EXPECT_FALSE(map.HasBits());
  EXPECT_EQ(map.Sample(0.5f, 0.5f), 0);
}

TEST(TouchMapBitmap, RefusesWhatItCannotSample) {
  // Rows of 4 pixels at 8 bits need no padding, so the 8 bytes are exactly the two rows and one
  // byte less is already too short.
  const std::vector<uint8_t> good = MakeBmp({4, 2, 8}, std::vector<uint8_t>(8, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The cases with an odd depth carry full rows for that depth, for instance 24 bytes for 4 x 2 at
  // 24 bits, so a refusal has to come from the depth and not from missing data. The huge sizes aim
  // at 32-bit arithmetic: 0x7FFFFFFF + 3 overflows when a row is rounded up to four bytes, and 4 *
  // 0x7FFFFFFF does so when the rows are multiplied out.
  std::vector<Case> cases = {
      {"compressed (RLE8)", MakeBmp({4, 2, 8, 1}, std::vector<uint8_t>(8, 1))},
      {"bit fields", MakeBmp({4, 2, 8, 3}, std::vector<uint8_t>(8, 1))},
      {"negative height (top-down)", MakeBmp({4, -2, 8}, std::vector<uint8_t>(8, 1))},
      {"zero height", MakeBmp({4, 0, 8}, {})},
      {"zero width", MakeBmp({0, 2, 8}, std::vector<uint8_t>(8, 1))},
      {"negative width", MakeBmp({-4, 2, 8}, std::vector<uint8_t>(8, 1))},
      {"24 bits", MakeBmp({4, 2, 24}, std::vector<uint8_t>(24, 1))},
      {"32 bits", MakeBmp({4, 2, 32}, std::vector<uint8_t>(32, 1))},
      {"16 bits", MakeBmp({4, 2, 16}, std::vector<uint8_t>(16, 1))},
      {"2 bits", MakeBmp({4, 2, 2}, std::vector<uint8_t>(8, 1))},
      {"0 bits", MakeBmp({4, 2, 0}, std::vector<uint8_t>(8, 1))},
      {"core header", MakeBmp({4, 2, 8, 0, 12}, std::vector<uint8_t>(8, 1))},
      {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"empty", {}},
      {"huge width", MakeBmp({0x7FFFFFFF, 1, 8}, std::vector<uint8_t>(8, 1))},
      {"huge height", MakeBmp({4, 0x7FFFFFFF, 8}, std::vector<uint8_t>(8, 1))},
  };
  std::vector<uint8_t> notBmp = good;
  notBmp[0] = 'P';
  cases.push_back({"no BM signature", notBmp});
  std::vector<uint8_t> farOffset = good;
  // Read as a signed 32-bit number this offset is -16, which would pass a plain "less than the
  // file size" comparison.
  PutU32(farOffset, 10, 0xFFFFFFF0u);
  cases.push_back({"pixel offset past the end", farOffset});

  for (const Case& c : cases) {
    TouchMap map;
    // A good picture goes in first, so the refusal must also drop what was there before. Its
    // pixels are all 1, which makes the 0 expected from Sample distinct from a leftover.
    ASSERT_TRUE(map.ParseBitmap(good.data(), good.size()));
    EXPECT_FALSE(map.ParseBitmap(c.file.data(), c.file.size())) << c.what;
    EXPECT_FALSE(map.HasBits()) << c.what;
    EXPECT_EQ(map.byteCount, 0) << c.what;
    EXPECT_EQ(map.Sample(0.5f, 0.5f), 0) << c.what;
  }
}

TEST(TouchMapScripts, LineNormalisation) {
  struct Case {
    std::string raw, expected;
  };
  const std::string sjis = "\x82\xA0";  // one two-byte character
  // Tabs count as spaces, runs of spaces shrink to one, and a space at the start or just before
  // '@' goes away. Carriage returns vanish wherever they stand, and a NUL ends the line. The cut
  // at kRegionScriptLineMax does not split a two-byte character: with one byte of room left, the
  // whole character is dropped.
  const std::vector<Case> cases = {
      {"\t @[SetCursor id=\"1\"]", "@[SetCursor id=\"1\"]"},  // TAB, space, tag: the tag alone
      {" @[A] x", "@[A] x"},
      {"@[A]\tkey=\"1\"\r", "@[A] key=\"1\""},
      {"a\rb\r", "ab"},
      {"a  b", "a b"},
      {"a\t\tb", "a b"},
      {" plain", "plain"},
      {"x @[B]", "x@[B]"},
      {sjis + " " + sjis, sjis + " " + sjis},
      {std::string(300, 'x'), std::string(kRegionScriptLineMax, 'x')},  // cut to its buffer
      {std::string(kRegionScriptLineMax - 1, 'x') + sjis, std::string(kRegionScriptLineMax - 1, 'x')},
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseRegionScriptLine(c.raw), c.expected) << c.raw;
}

void ParseText(TouchMap& map, const std::string& text) {
  map.ParseScripts(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct LinesCase {
  int32_t region, event;
  std::vector<std::string> lines;  // empty: no text
};

void CheckLines(const TouchMap& map, const std::vector<LinesCase>& cases) {
  for (const LinesCase& c : cases) {
    // The vector starts with a stale entry, so the lookup has to replace its contents, and has to
    // empty it when nothing is found.
    std::vector<std::string> lines = {"left over"};
    const bool found = map.GetScriptLines(c.region, c.event, lines);
    EXPECT_EQ(found, !c.lines.empty()) << "region " << c.region << " event " << c.event;
    EXPECT_EQ(lines, c.lines) << "region " << c.region << " event " << c.event;
  }
}

TEST(TouchMapScripts, RegionsAndEvents) {
  TouchMap map;
  ParseText(map,
            "; a comment\r\n"
            "-- another\r\n"
            "\r\n"
            "\n"
            "*3 door\r\n"
            "{\r\n"
            "!MOUSE_ENTER\r\n"
            "\t @[SetCursor id=\"1\"]\r\n"
            "!MOUSE_LEAVE\r\n"
            "@[SetCursor id=\"0\"]\r\n"
            "!MOUSE_CLICK\r\n"
            "@[Jump file=\"a.evt\"]\r\n"
            "  ; an indented comment\r\n"
            "@[Se file=\"b.wav\"]\r\n"
            "}\r\n"
            "*5\n"
            "!MOUSE_ENTER\n"
            "@[X]\n"
            "}\n"
            "*3\n"
            "!MOUSE_ENTER\n"
            "@[a second region 3 is ignored]\n"
            "}\n"
            "stray line between regions\n"
            "*7\n"
            "stray line before the first selector\n"
            "!SOMETHING_ELSE\n"
            "@[Click7]\n"
            "}\n"
            "*9\n"
            "!MOUSE_ENTER\n"
            "@[never closed]\n"
            "}");  // no line feed: not a line, so region 9 never closes
  // Region 5 shows that bare line feeds and a missing "{" are accepted. In region 7 the line ahead
  // of the first selector is dropped, and the unknown selector !SOMETHING_ELSE files its lines
  // under click. Events 3 and -1 lie outside the known ones and find nothing.
  CheckLines(map, {
                      {3, kTouchEnter, {"@[SetCursor id=\"1\"]"}},
                      {3, kTouchLeave, {"@[SetCursor id=\"0\"]"}},
                      {3, kTouchClick, {"@[Jump file=\"a.evt\"]", "@[Se file=\"b.wav\"]"}},
                      {5, kTouchEnter, {"@[X]"}},
                      {5, kTouchLeave, {}},
                      {5, kTouchClick, {}},
                      {7, kTouchEnter, {}},
                      {7, kTouchClick, {"@[Click7]"}},
                      {9, kTouchEnter, {}},
                      {4, kTouchEnter, {}},
                      {3, 3, {}},
                      {3, -1, {}},
                  });
  // Regions 3, 5 and 7: the repeated 3 and the unclosed 9 add no entry.
  EXPECT_EQ(map.scripts.size(), 3u);
}

TEST(TouchMapScripts, LongLinesAreCutNotOverflowed) {
  TouchMap map;
  // 14 characters before the value, 400 in it and 2 after make 416, well over the limit.
  const std::string longTag = "@[Long value=\"" + std::string(400, 'v') + "\"]";
  ParseText(map, "*1\n!MOUSE_CLICK\n" + longTag + "\n@[Next]\n}\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(map.GetScriptLines(1, kTouchClick, lines));
  ASSERT_EQ(lines.size(), 2u);  // the rest of the long line does not become a line
  EXPECT_EQ(lines[0], longTag.substr(0, kRegionScriptLineMax));
  EXPECT_EQ(lines[1], "@[Next]");
}

TEST(TouchMapScripts, RegionNumbers) {
  struct Case {
    std::string header;
    int32_t region;
  };
  // The number ends at the first character that is not a digit, and a tab before it is skipped. A
  // value too large for int32_t stops at 2147483647 instead of wrapping, and a header without
  // digits gives region 0.
  const std::vector<Case> cases = {{"*12 door", 12},     {"*\t7", 7}, {"*255", 255},
                                   {"*99999999999", 2147483647}, {"*x", 0}};
  for (const Case& c : cases) {
    TouchMap map;
    ParseText(map, c.header + "\n!MOUSE_CLICK\n@[A]\n}\n");
    std::vector<std::string> lines;
    EXPECT_TRUE(map.GetScriptLines(c.region, kTouchClick, lines)) << c.header;
  }
}

TEST(TouchMapNames, FromPictureToMapToScripts) {
  struct Case {
    const char* picture;
    const char* map;  // null: no map
    const char* scripts;
  };
  // The last dot decides where the extension starts, so "ev.part.jpg" keeps "ev.part". A picture
  // name without a dot has no map.
  const std::vector<Case> cases = {
      {"bg01.png", "bg01_c.bmp", "bg01_c.clk"},
      {"ev.part.jpg", "ev.part_c.bmp", "ev.part_c.clk"},
      {"dir\\st00a.png", "dir\\st00a_c.bmp", "dir\\st00a_c.clk"},
      {"noextension", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::string map = "old", scripts;
    ASSERT_EQ(TouchMapNameFor(c.picture, map), c.map != nullptr) << c.picture;
    // Without a map name there is nothing to derive the script name from; what the failed call
    // leaves in map is not checked.
    if (!c.map) continue;
    EXPECT_EQ(map, c.map);
    ASSERT_TRUE(RegionScriptNameFor(map.c_str(), scripts));
    EXPECT_EQ(scripts, c.scripts);
  }
}

// Files written into the folder the tests run in, read back through the game files.
class TouchMapLoad : public ::testing::Test {
 protected:
  // Writes the file and enters it in the index under the same name, which is how Load comes to
  // find it. A failed ASSERT here returns from Write alone; the calling test carries on.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    g_LooseFileIndex[name] = name;
    written_.push_back(name);
  }
  void Write(const std::string& name, const std::string& text) {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // googletest runs this after a failed ASSERT in the test body too, so neither files nor index
  // entries reach the next test.
  void TearDown() override {
    for (const std::string& n : written_) {
      std::remove(n.c_str());
      g_LooseFileIndex.erase(n);
    }
  }
  std::vector<std::string> written_;
};

TEST_F(TouchMapLoad, MapWithAndWithoutScripts) {
  const std::vector<uint8_t> bmp = MakeBmp({2, 1, 8}, {0, 4, 0, 0});
  Write("tmtest_door_c.bmp", bmp);
  Write("tmtest_door_c.clk", std::string("*4\n!MOUSE_ENTER\n@[Enter4]\n}\n"));
  Write("tmtest_plain_c.bmp", bmp);
  Write("tmtest_bad_c.bmp", MakeBmp({2, 1, 24}, std::vector<uint8_t>(8, 0)));

  TouchMap map;
  ASSERT_TRUE(map.Load("tmtest_door_c.bmp"));
  // u = 0.75 on a map two pixels wide is 1.5, so column 1, which holds 4; 0.25 lands in column 0.
  EXPECT_EQ(map.Sample(0.75f, 0.5f), 4);
  EXPECT_EQ(map.Sample(0.25f, 0.5f), 0);
  std::vector<std::string> lines;
  ASSERT_TRUE(map.GetScriptLines(4, kTouchEnter, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"@[Enter4]"});

  // A missing or refused map leaves no pixels and keeps the scripts as they were.
  EXPECT_FALSE(map.Load("tmtest_missing_c.bmp"));
  EXPECT_FALSE(map.HasBits());
  EXPECT_EQ(map.scripts.size(), 1u);
  // Loaded again so that there are pixels to lose: the earlier failure had already cleared them,
  // and the refused map would otherwise prove nothing.
  ASSERT_TRUE(map.Load("tmtest_door_c.bmp"));
  EXPECT_FALSE(map.Load("tmtest_bad_c.bmp"));
  EXPECT_FALSE(map.HasBits());
  EXPECT_EQ(map.scripts.size(), 1u);

  // A map without a script file has regions that run nothing.
  ASSERT_TRUE(map.Load("tmtest_plain_c.bmp"));
  EXPECT_TRUE(map.HasBits());
  // Unlike a failed load, a successful one replaces the scripts, so those of the door map must be
  // gone here.
  EXPECT_TRUE(map.scripts.empty());
}

}  // namespace

namespace {

// The screen point over a drawn page: the file's bottom row is at the bottom of the
// picture, and the map stretches with the page's scale.
TEST(TouchMapBitmap, RegionUnderAScreenPoint) {
  // 4 x 2 pixels: bottom row 1 2 3 4, top row 5 6 7 8.
  const std::vector<uint8_t> file = MakeBmp({4, 2, 8}, {1, 2, 3, 4, 5, 6, 7, 8});
  TouchMap map;
  ASSERT_TRUE(map.ParseBitmap(file.data(), file.size()));
  struct Case {
    float x, y, scaleX, scaleY;
    int32_t px, py, region;
  };
  // RegionAt measures u from the page's left edge and v from its bottom edge. Point (81, 41) gives
  // u = (81 - 80) / 40 = 0.025 and v = (60 - 41) / 20 = 0.95, so column 0 of row 1, which holds 5.
  // Point (119, 60) has v = 0, the bottom row, and u = 0.975, column 3, hence 4.
  const std::vector<Case> cases = {
      // Page centred at (100, 50), 4 x 2 pixels at scale 10 x 10: 40 x 20 on screen,
      // from (80, 40) to (120, 60).
      {100, 50, 10, 10, 81, 41, 5},   // top-left pixel is the top row's first
      {100, 50, 10, 10, 119, 41, 8},
      {100, 50, 10, 10, 81, 59, 1},   // bottom row
      {100, 50, 10, 10, 119, 60, 4},  // bottom edge included
      {100, 50, 10, 10, 100, 40, 0},  // top edge: v = 1 is off the map
      {100, 50, 10, 10, 79, 50, 0},
      {100, 50, 10, 10, 120, 50, 0},  // right edge: u = 1
      {0, 0, 1, 1, -2, -1, 0},        // unscaled: (-2, -1) is the top edge again
      {0, 0, 1, 1, -2, 0, 5},
      {0, 0, 1, 1, 1, 0, 8},
      {0, 0, 0, 1, 0, 0, 0},          // a page scaled to nothing has no regions
  };
  for (const Case& c : cases)
    EXPECT_EQ(map.RegionAt(c.x, c.y, 4, 2, c.scaleX, c.scaleY, c.px, c.py), c.region)
        << "page (" << c.x << ", " << c.y << ") point (" << c.px << ", " << c.py << ")";
  // A page of zero width has no extent to divide by, so the answer is no region, as with a scale
  // of 0.
  EXPECT_EQ(map.RegionAt(0, 0, 0, 2, 1, 1, 0, 0), 0);
}

}  // namespace
