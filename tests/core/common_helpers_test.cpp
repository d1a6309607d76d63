/*
 * Checks the shared helpers for text, debug output, random numbers, 2D and swept-sphere geometry,
 * quad vertices and character offsets, mainly by running tables of inputs against expected
 * results. Three of the areas work through global state: the debug sink, the random source with
 * its seed, and the offset table. Tests that install a sink or source remove it again, and the
 * offset test zeroes its table, so that later tests do not inherit them.
 */
#include "core/debug_output.h"
#include "core/text_helpers.h"
#include "core/random_source.h"
#include "core/geometry_2d.h"
#include "core/stand_chara_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/debug_out.h"

namespace {

TEST(CommonHelpersText, ReplaceAllCases) {
  struct Case {
    std::string pattern, text, replacement, expected;
  };
  const std::vector<Case> cases = {
      {"n", "ana", "N", "aNa"},
      // "\x83\x6E" is a two-byte character whose second byte is 'n': left alone.
      {"n", "a\x83nbn", "N", "a\x83nbN"},
      // The rule looks two bytes back, so a trail byte at index 1 is not recognised.
      {"n", "\x83n", "N", "\x83N"},
      // Two two-byte characters in a row: the 'n' at index 3 follows lead 0x83 whose own
      // predecessor is a lead byte too, so it is replaced as the rule says.
      {"n", "\x83\x83n", "N", "\x83\x83N"},
      {"\t", "a\tb\t\t", "", "ab"},
      {"{", "{{x}", "", "x}"},
      // A replacement containing the pattern must not loop forever.
      {"a", "banana", "aa", "baanaanaa"},
      {"ab", "abb", "xa", "xab"},
      {"", "text", "x", "text"},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    // The text is changed in place, and the search goes on after the inserted piece. With "ab" ->
    // "xa", "abb" becomes "xab"; the new "ab" formed across the join is not replaced again. An
    // empty pattern changes nothing.
    ReplaceAll(c.pattern, t, c.replacement);
    EXPECT_EQ(t, c.expected) << "pattern '" << c.pattern << "' in '" << c.text << "'";
  }
}

TEST(CommonHelpersText, SplitStringKeepsInnerEmptyPiecesOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {"1,,2,", {"1", "", "2"}},
      {",a", {"", "a"}},
      {"abc", {"abc"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The list starts with an entry to show that SplitString appends and does not clear what the
    // caller already had.
    std::vector<std::string> out = {"kept"};
    SplitString(c.text, ",", out);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected) << c.text;
  }
}

TEST(CommonHelpersText, SmallTextHelpers) {
  EXPECT_EQ(CountUnderscores(""), 0);
  EXPECT_EQ(CountUnderscores("a_b__c"), 3);

  // Each digit becomes two bytes, 0x82 and then 0x4F plus the digit, so 2 gives 0x51 and 0 gives
  // 0x4F. A minus sign is a two-byte character too.
  EXPECT_STREQ(ToFullWidthDigits(2011), "\x82\x51\x82\x4f\x82\x50\x82\x50");
  EXPECT_STREQ(ToFullWidthDigits(0), "\x82\x4f");
  EXPECT_STREQ(ToFullWidthDigits(-7), "\x81\x7c\x82\x56");

  EXPECT_STREQ(GetDirectoryPart("chara\\st01\\body.x"), "chara\\st01\\");
  // Both slash kinds count as separators and the last one wins. The separator is kept in the
  // result, and a name without one comes back whole.
  EXPECT_STREQ(GetDirectoryPart("a/b\\c"), "a/b\\");
  EXPECT_STREQ(GetDirectoryPart("name.x"), "name.x");
  EXPECT_STREQ(GetDirectoryPart(""), "");
}

TEST(CommonHelpersDebug, DebugPrintfCutsAt2559Bytes) {
  std::string got;
  sys::SetDebugSink([&](const std::string& t) { got = t; });
  std::string longText(3000, 'x');
  DebugPrintf("%s", longText.c_str());
  // The sink holds a reference to the local string, so it must be removed before the test returns.
  sys::SetDebugSink(nullptr);
  EXPECT_EQ(got.size(), 2559u);
}

// Expected draws worked out by hand from x = x * 214013 + 2531011 mod 2^32,
// r = (x >> 16) & 0x7FFF.
TEST(CommonHelpersRandom, GeneratorSequenceForSeeds) {
  struct Case {
    uint32_t seed;
    std::vector<int> draws;
  };
  // For seed 1, x becomes 214013 + 2531011 = 2745024, and shifting right by 16 gives 41. For seed
  // 0, x is 2531011, which gives 38.
  const std::vector<Case> cases = {
      {1, {41, 18467, 6334, 26500, 19169}},
      {0, {38, 7719, 21238, 2437, 8855}},
      {12345, {7584, 19164, 25795, 22125, 5828}},
  };
  for (const Case& c : cases) {
    // Seeding restarts the shared generator, so the draws of one case do not depend on the case
    // before it.
    SeedRandom(c.seed);
    for (size_t i = 0; i < c.draws.size(); ++i) EXPECT_EQ(NextRandom(), c.draws[i]) << "seed " << c.seed << " draw " << i;
  }
}

TEST(CommonHelpersRandom, RangeHelpersMapDraws) {
  struct Case {
    int draw;
    int randInt10, rangeInt7_3;
    float rangeF0_2;
  };
  // r / 32768 * span, truncated: 0 -> low end, 32767 -> high end.
  const std::vector<Case> cases = {
      {0, 0, 3, 0.0f},
      {16384, 5, 5, 1.5f},
      {32767, 9, 7, 32767.0f / 32768.0f * 3.0f},
  };
  for (const Case& c : cases) {
    SetRandomSource([&] { return c.draw; });
    EXPECT_EQ(RandInt(10), c.randInt10) << c.draw;
    EXPECT_EQ(RandRangeInt(7, 3), c.rangeInt7_3) << c.draw;
    EXPECT_FLOAT_EQ(RandRangeF(0.0f, 2.0f), c.rangeF0_2) << c.draw;
    // Degenerate ranges give their first bound and still consume nothing odd.
    EXPECT_EQ(RandRangeInt(5, 5), 5);
    // RandRangeInt takes the high bound first, RandRangeF the low bound first. With the bounds
    // swapped, each returns the argument in the low bound's place: the second one here, the first
    // one in the next line.
    EXPECT_EQ(RandRangeInt(3, 7), 7);
    EXPECT_FLOAT_EQ(RandRangeF(4.0f, 1.0f), 4.0f);
  }
  // The installed source refers to the loop's case, which no longer exists here. Removing it also
  // brings back the seeded generator that the loop below draws from.
  SetRandomSource(nullptr);
  // RandRangeInt stays within [b, a] over many real draws.
  SeedRandom(99);
  for (int i = 0; i < 2000; ++i) {
    int v = RandRangeInt(7, 3);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 7);
  }
}

TEST(CommonHelpersGeometry, AngleOnAxesAndQuadrants) {
  struct Case {
    float x2, y2, expected;
  };
  // The angle is not kept in one range: straight down gives 3/2 pi, but the lower left diagonal
  // gives -3/4 pi. Two equal points give 0.
  const std::vector<Case> cases = {
      {0, 1, 1.5707964f}, {0, -1, 4.712389f}, {0, 0, 0.0f},
      {1, 0, 0.0f},       {-1, 0, 3.1415927f}, {1, 1, 0.7853982f},
      {-1, -1, -2.3561945f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GetAngle2D(0, 0, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
  // The angle depends on the difference of the points: (5, 5) to (5, 2) is straight down.
  EXPECT_FLOAT_EQ(GetAngle2D(5, 5, 5, 2), 4.712389f);
  EXPECT_FLOAT_EQ(GetAngle2DInt(0, -3), 4.712389f);
  EXPECT_FLOAT_EQ(GetLength2DInt(3, -4), 5.0f);
}

TEST(CommonHelpersGeometry, RotateXZKeepsLengthAndY) {
  Vec3f src{1.0f, 7.0f, 0.0f};
  Vec3f dst{0.0f, -2.0f, 0.0f};
  RotateXZ(&src, &dst, 1.5707964f);
  EXPECT_NEAR(dst.x, 0.0f, 1e-6);
  EXPECT_NEAR(dst.z, 1.0f, 1e-6);
  // The target's own y survives; the source's 7 is not copied.
  EXPECT_FLOAT_EQ(dst.y, -2.0f);
  // In place.
  Vec3f v{0.0f, 3.0f, 2.0f};
  // With source and target the same, both old coordinates must be read before either is written.
  // If the new x of -2 were used to compute z, z would come out as -2 and not 0.
  RotateXZ(&v, &v, 3.1415927f / 2);
  EXPECT_NEAR(v.x, -2.0f, 1e-5);
  EXPECT_NEAR(v.z, 0.0f, 1e-5);
  RotateXZ(nullptr, &v, 1.0f);  // nothing happens
}

TEST(CommonHelpersGeometry, SweptSphereHitCases) {
  struct Case {
    const char* what;
    Vec3f s1, e1, s2, e2;
    float r1, r2;
    bool hit;
  };
  // What counts is the gap between the centres against r1 + r2 = 2 during the move. "Meets exactly
  // at the end" closes from 4 to 2 and is a hit, while "crosses path too late" closes from 20 to 8
  // and is not.
  const std::vector<Case> cases = {
      {"head-on pass", {-5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {-5, 0, 0}, 1, 1, true},
      {"parallel far apart", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, 1, 1, false},
      {"crosses path too late", {-10, 0, 0}, {-4, 0, 0}, {10, 0, 0}, {4, 0, 0}, 1, 1, false},
      {"meets exactly at the end", {-2, 0, 0}, {-1, 0, 0}, {2, 0, 0}, {1, 0, 0}, 1, 1, true},
      // No relative motion: touching throughout counts, apart never does.
      {"still and touching", {0, 0, 0}, {0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}, 1, 1, true},
      {"moving together apart", {0, 0, 0}, {3, 0, 0}, {5, 0, 0}, {8, 0, 0}, 1, 1, false},
  };
  // Mind the argument order: the first sphere's end comes before its start, and the second
  // sphere's end comes last, after the radii.
  for (const Case& c : cases) EXPECT_EQ(SweptSphereHit(c.e1, c.s1, c.s2, c.r1, c.r2, c.e2), c.hit) << c.what;
}

TEST(CommonHelpersGeometry, FootOfPerpendicularCases) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, px, py;
    double fx, fy;
    bool inside;
  };
  // The foot is taken on the endless line through both ends, and the result tells whether it lies
  // between them. A point at x = 12 over a segment from 0 to 10 still gets the foot (12, 0), with
  // false.
  const std::vector<Case> cases = {
      {"horizontal inside", 0, 0, 10, 0, 3, 5, 3, 0, true},
      {"horizontal beyond", 0, 0, 10, 0, 12, 5, 12, 0, false},
      {"vertical inside", 2, 0, 2, 10, 7, 4, 2, 4, true},
      {"diagonal rising", 0, 0, 4, 4, 0, 4, 2, 2, true},
      {"diagonal falling", 0, 4, 4, 0, 0, 0, 2, 2, true},
      {"diagonal reversed ends", 4, 4, 0, 0, 4, 0, 2, 2, true},
      {"diagonal outside", 0, 0, 4, 4, 10, 10, 10, 10, false},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output that was not written shows up.
    double fx = -1, fy = -1;
    EXPECT_EQ(FootOfPerpendicular(c.x1, c.y1, c.x2, c.y2, &fx, &fy, c.px, c.py), c.inside) << c.what;
    EXPECT_NEAR(fx, c.fx, 1e-9) << c.what;
    EXPECT_NEAR(fy, c.fy, 1e-9) << c.what;
  }
}

TEST(CommonHelpersGeometry, SegmentIntersectCases) {
  struct Case {
    const char* what;
    double a[4], b[4];
    bool crosses;
    double x, y;
  };
  // In the slack case the first segment ends 0.00005 short of the second and still counts; a gap
  // of 0.001 does not. The point returned is where the lines cross, x = 2.0001, not the segment's
  // end. Parallel, overlapping and zero-length segments give false.
  const std::vector<Case> cases = {
      {"cross in the middle", {0, 0, 4, 4}, {0, 4, 4, 0}, true, 2, 2},
      {"wall edge crossed", {0.5, -1, 0.5, 3}, {0, 1, 2, 1}, true, 0.5, 1},
      {"touching an end", {0, 0, 2, 0}, {2, -1, 2, 1}, true, 2, 0},
      {"within the slack beyond an end", {0, 0, 2.00005, 0}, {2.0001, -1, 2.0001, 1}, true, 2.0001, 0},
      {"beyond the slack", {0, 0, 2, 0}, {2.001, -1, 2.001, 1}, false, 0, 0},
      {"lines cross outside both", {0, 0, 1, 1}, {3, 0, 4, -1}, false, 0, 0},
      {"parallel", {0, 0, 2, 0}, {0, 1, 2, 1}, false, 0, 0},
      {"collinear", {0, 0, 2, 0}, {1, 0, 3, 0}, false, 0, 0},
      {"a point", {1, 1, 1, 1}, {0, 1, 2, 1}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Cases without a crossing expect 0, 0, so a refused call must not leave other coordinates
    // here.
    double x = 0, y = 0;
    EXPECT_EQ(SegmentIntersect(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], &x, &y), c.crosses)
        << c.what;
    EXPECT_NEAR(x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(y, c.y, 1e-9) << c.what;
  }
}

TEST(CommonHelpersGeometry, QuadVertexOrder) {
  gpu::ScreenVertex v[6] = {};
  SetQuadPos(v, 10, 20, 110, 70);
  SetQuadUV(v, 0.0f, 0.25f, 1.0f, 0.75f);
  // Two triangles: top left, top right, bottom left, then bottom left, top right, bottom right.
  // Positions are moved by half a pixel, 10 to 9.5 and 110 to 109.5; texture coordinates are not.
  const float xs[6] = {9.5f, 109.5f, 9.5f, 9.5f, 109.5f, 109.5f};
  const float ys[6] = {19.5f, 19.5f, 69.5f, 69.5f, 19.5f, 69.5f};
  const float us[6] = {0, 1, 0, 0, 1, 1};
  const float vs[6] = {0.25f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(v[k].x, xs[k]) << k;
    EXPECT_FLOAT_EQ(v[k].y, ys[k]) << k;
    EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
    EXPECT_FLOAT_EQ(v[k].v, vs[k]) << k;
  }
}

TEST(CommonHelpersChara, DiffPosPicksFirstTagInTableOrder) {
  // Each row gets values of its own, (10r, -r), so the result tells which row was picked.
  for (int r = 0; r < kCharaDiffPosRows; ++r) {
    g_CharaDiffPosTable[r][0] = r * 10;
    g_CharaDiffPosTable[r][1] = -r;
  }
  struct Case {
    const char* name;
    int row;
  };
  // "st12_st02.png" holds two tags and gives row 2, because the table is searched from low rows
  // up, not the name from left to right. Names that match no row fall back to row 0.
  const std::vector<Case> cases = {
      {"st03_a.png", 3}, {"st14b.png", 14}, {"bg01.png", 0}, {"st12_st02.png", 2}, {"st15.png", 0},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    GetCharaDiffPos(c.name, &x, &y);
    EXPECT_EQ(x, c.row * 10) << c.name;
    EXPECT_EQ(y, -c.row) << c.name;
  }
  for (auto& row : g_CharaDiffPosTable) row[0] = row[1] = 0;
}

}  // namespace
