// The random floors: every kind and size the battle makes is one connected floor, a seed
// makes the same floor with the same number of draws, the Part's worked cases on scripted
// draws, the lighting by floor, and the grid map's floors with their wall object.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/random_source.h"
#include "world3d/dungeon_generator.h"
#include "world3d/grid_map_fixture.h"
#include "world3d/scene_conf.h"

namespace {

// Draws counted; each returns the next scripted value, the last one repeating (or the
// generator when none is scripted).
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<int> values = {}) : values_(values.begin(), values.end()) {
    SetRandomSource([this] {
      ++count;
      if (values_.empty()) return NextGenerated();
      const int v = values_.front();
      if (values_.size() > 1) values_.pop_front();
      return v;
    });
  }
  ~ScriptedDraws() { SetRandomSource(nullptr); }
  int count = 0;

 private:
  int NextGenerated() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  std::deque<int> values_;
  uint32_t state_ = 7;
};

// Whether every open cell is reached from the first one through open cells, four ways.
bool Connected(const DungeonLayout& g) {
  std::vector<uint8_t> seen(g.cells.size(), 0);
  std::vector<int32_t> todo;
  size_t open = 0, reached = 0;
  for (size_t i = 0; i < g.cells.size(); ++i)
    if (!g.cells[i]) {
      if (open++ == 0) {
        todo.push_back(static_cast<int32_t>(i));
        seen[i] = 1;
      }
    }
  while (!todo.empty()) {
    const int32_t i = todo.back();
    todo.pop_back();
    ++reached;
    const int32_t c = i % g.width, r = i / g.width;
    const int32_t next[4][2] = {{c, r - 1}, {c - 1, r}, {c + 1, r}, {c, r + 1}};
    for (const auto& n : next) {
      if (g.Wall(n[0], n[1])) continue;
      const int32_t k = n[1] * g.width + n[0];
      if (!seen[k]) {
        seen[k] = 1;
        todo.push_back(k);
      }
    }
  }
  return open > 0 && reached == open;
}

TEST(DungeonGenerator, EveryKindAndSizeTheBattleMakesIsOneConnectedFloor) {
  // 24 x 24 with corridors of two is where the lattice used to reach into the extra
  // border and wall pockets off; the other sizes and kinds must stay whole too.
  for (int32_t kind = 0; kind < kDungeonKindCount; ++kind)
    for (int32_t side = 20; side <= 28; ++side)
      for (uint32_t seed = 0; seed < 150; ++seed) {
        SeedRandom(seed * 7919u + 1u);
        DungeonLayout g;
        GenerateDungeonLayout(&g, side, side, kind);
        ASSERT_TRUE(Connected(g)) << "kind " << kind << " side " << side << " seed " << seed;
      }
}

TEST(DungeonGenerator, TheLatticeOfCorridorsOfTwoStopsBeforeTheExtraBorder) {
  // 24: (23 mod 3) = 2 extra rows and columns (21 and 22); no post may stand in row or
  // column 21, so every cell of row 20 and column 20 left open by the bars stays reachable.
  for (int32_t kind : {kDungeonMaze2, kDungeonMazeGaps2}) {
    ScriptedDraws zeros({0});  // every post set, every bar up
    DungeonLayout g;
    GenerateDungeonLayout(&g, 24, 24, kind);
    for (int32_t k = 0; k < 24; ++k) {
      EXPECT_TRUE(g.Wall(k, 21) && g.Wall(k, 22) && g.Wall(21, k) && g.Wall(22, k));
      EXPECT_FALSE(g.Wall(k == 0 || k >= 21 ? 1 : k, 20)) << "row 20 column " << k;
    }
    EXPECT_TRUE(Connected(g));
  }
}

TEST(DungeonGenerator, OneSeedMakesTheSameFloorWithTheSameDraws) {
  for (int32_t kind = 0; kind < kDungeonKindCount; ++kind) {
    SeedRandom(4242);
    DungeonLayout a;
    GenerateDungeonLayout(&a, 26, 26, kind);
    const int afterA = NextRandom();
    SeedRandom(4242);
    DungeonLayout b;
    GenerateDungeonLayout(&b, 26, 26, kind);
    EXPECT_EQ(a.cells, b.cells) << "kind " << kind;
    EXPECT_EQ(NextRandom(), afterA) << "kind " << kind;
  }
}

TEST(DungeonGenerator, TheNumberOfDrawsOfEachKind) {
  struct Case {
    const char* what;
    int32_t kind, side;
    std::vector<int> draws;
    int expected;
  } cases[] = {
      {"maze 1 on 20: one bar draw for each of the 8 x 8 posts", kDungeonMaze1, 20, {}, 64},
      {"maze 2 on 20: posts at 3, 6, 9, 12, 15", kDungeonMaze2, 20, {}, 25},
      {"maze 1 with gaps, every post kept: a post draw and a bar draw each", kDungeonMazeGaps1, 20, {0}, 128},
      {"maze 1 with gaps, no post kept: the post draws alone", kDungeonMazeGaps1, 20, {32767}, 64},
      {"maze 2 on 24: the lattice ends at 18, 6 x 6 posts", kDungeonMaze2, 24, {}, 36},
      {"walled room on 7 x 7: the side alone", kDungeonWalledRoom, 7, {}, 1},
      {"pillar room: two spacings, one thrown away", kDungeonPillarRoom, 28, {}, 2},
      {"an unknown kind draws nothing", 9, 20, {}, 0},
  };
  for (const Case& c : cases) {
    ScriptedDraws draws(c.draws);
    DungeonLayout g;
    GenerateDungeonLayout(&g, c.side, c.side, c.kind);
    EXPECT_EQ(draws.count, c.expected) << c.what;
  }
  ScriptedDraws lighting;
  LightDungeonFloor(3);
  EXPECT_EQ(lighting.count, 9);
}

TEST(DungeonGenerator, TheMazeOnTwentyByTwenty) {
  // With every draw 32767 a post of column 2 draws 39 of 40 and grows left; every other
  // post draws 29 of 30 and grows right.
  ScriptedDraws high({32767});
  DungeonLayout g;
  GenerateDungeonLayout(&g, 20, 20, kDungeonMaze1);
  for (int32_t k = 0; k < 20; ++k) {
    EXPECT_TRUE(g.Wall(k, 18) && g.Wall(18, k)) << "the extra border at " << k;
    EXPECT_TRUE(g.Wall(k, 0) && g.Wall(k, 19) && g.Wall(0, k) && g.Wall(19, k));
  }
  for (int32_t r = 2; r <= 16; r += 2) {
    EXPECT_TRUE(g.Wall(2, r) && g.Wall(1, r)) << "column 2 grows left in row " << r;
    EXPECT_FALSE(g.Wall(3, r));
    for (int32_t k = 4; k <= 16; k += 2) EXPECT_TRUE(g.Wall(k, r) && g.Wall(k + 1, r)) << k << ", " << r;
    EXPECT_FALSE(g.Wall(2, r + 1));
  }
  EXPECT_FALSE(g.Wall(17, 17));

  ScriptedDraws again({32767});
  GenerateDungeonLayout(&g, 20, 20, kDungeonMaze2);
  for (int32_t r = 3; r <= 15; r += 3) {
    EXPECT_FALSE(g.Wall(2, r)) << "no post in column 2, so no bar grows left";
    for (int32_t k = 3; k <= 15; k += 3) EXPECT_TRUE(g.Wall(k, r) && g.Wall(k + 1, r) && g.Wall(k + 2, r));
  }
}

TEST(DungeonGenerator, TheWalledRoomOnTwentyAndSeven) {
  // Side 0 (draw 0 of 40 is 0, div 10); position 3 + draw(14) = 16, length 4 + draw(13) = 16.
  ScriptedDraws draws({0, 32767, 32767, 0});
  DungeonLayout g;
  GenerateDungeonLayout(&g, 20, 20, kDungeonWalledRoom);
  for (int32_t y = 1; y <= 16; ++y) EXPECT_TRUE(g.Wall(16, y)) << y;
  EXPECT_FALSE(g.Wall(16, 17));
  EXPECT_TRUE(Connected(g));

  // 7 x 7: every position 3 and the first wall 4 long, with no draw but the side's.
  for (int side = 0; side < 4; ++side) {
    ScriptedDraws one({side * 10 * 32768 / 40 + 1});
    GenerateDungeonLayout(&g, 7, 7, kDungeonWalledRoom);
    EXPECT_EQ(one.count, 1);
    const int32_t cells[4][4][2] = {{{3, 1}, {3, 2}, {3, 3}, {3, 4}},
                                    {{1, 3}, {2, 3}, {3, 3}, {4, 3}},
                                    {{3, 5}, {3, 4}, {3, 3}, {3, 5}},
                                    {{6, 3}, {5, 3}, {4, 3}, {3, 3}}};
    for (const auto& c : cells[side]) EXPECT_TRUE(g.Wall(c[0], c[1])) << "side " << side;
  }
}

TEST(DungeonGenerator, ThePillarRoomUsesTheSecondSpacing) {
  // First draw 0 (spacing 2, thrown away), second 32767: spacing 3, pillars every 4 cells.
  ScriptedDraws draws({0, 32767});
  DungeonLayout g;
  GenerateDungeonLayout(&g, 20, 20, kDungeonPillarRoom);
  for (int32_t r = 4; r <= 16; r += 4)
    for (int32_t k = 4; k <= 16; k += 4) EXPECT_TRUE(g.Wall(k, r));
  EXPECT_FALSE(g.Wall(3, 3));
  EXPECT_FALSE(g.Wall(6, 6));
}

TEST(DungeonGenerator, TheLightingByFloor) {
  struct Case {
    int32_t floor;
    int draw;
    float diffuse;
    uint32_t channel;  // of the ambient and fog colours
  } cases[] = {
      {0, 0, 0.475f, 0},          {0, 32767, 1.949955f, 243}, {9, 32767, 1.949955f, 243},
      {10, 0, 0.45f, 0},          {10, 32767, 1.899956f, 230}, {95, 32767, 1.099968f, 26},
      {95, 0, 0.05f, 0},          {400, 32767, 1.099968f, 26}, {-7, 32767, 1.949955f, 243},
  };
  for (const Case& c : cases) {
    ScriptedDraws draws({c.draw});
    const DungeonLighting l = LightDungeonFloor(c.floor);
    EXPECT_EQ(l.light.type, gpu::LightType::Directional);
    EXPECT_NEAR(l.light.diffuse.r, c.diffuse, 2e-6) << "floor " << c.floor;
    EXPECT_NEAR(l.light.diffuse.b, c.diffuse, 2e-6);
    EXPECT_EQ(l.light.diffuse.a, 0.0f);
    const uint32_t colour = 0xFF000000u | c.channel << 16 | c.channel << 8 | c.channel;
    EXPECT_EQ(l.ambient, colour) << "floor " << c.floor;
    EXPECT_EQ(l.fogColour, colour);
    EXPECT_EQ(l.fogStart, 10.0f);
    EXPECT_EQ(l.fogEnd, 25.0f);
  }
  EXPECT_FLOAT_EQ(DungeonBrightness(0), 0.95f);
  EXPECT_FLOAT_EQ(DungeonBrightness(19), 0.9f);
  EXPECT_FLOAT_EQ(DungeonBrightness(95), 0.1f);
}

// A grid map test that puts the scene's light back.
class DungeonMapTest : public maptest::GridMapTest {
 protected:
  void SetUp() override {
    GridMapTest::SetUp();
    saved_ = g_SceneConf.light;
  }
  void TearDown() override {
    g_SceneConf.light = saved_;
    GridMapTest::TearDown();
  }
  gpu::Light saved_;
};

TEST_F(DungeonMapTest, AFloorPutsTheWallObjectInEveryWallAndLightsTheScene) {
  C_MapSimplePty& m = MapReading("rand.lua",
                                 "GridCount_Width = 3 GridCount_Height = 1 GridSize_Width = 1 GridSize_Height = 1\n"
                                 "PlacementObjectName = { '', 'wall.x', 1, 1, 1, 1, 1.5, 0, 0, 0 }\n"
                                 "AtariData = { 9, 9, 9 }\n");
  // A list read before (a text map, say) must not push the wall object off index 1.
  m.LoadLayoutLua();
  ASSERT_EQ(m.placements.size(), 2u);
  ScriptedDraws draws;
  m.GenerateDungeon(22, 22, 1.0f, kDungeonMaze1, 12);
  EXPECT_EQ(draws.count, 81 + 9);  // 9 x 9 posts, then the lighting
  ASSERT_EQ(m.gridWidth, 22);
  ASSERT_EQ(m.gridHeight, 22);
  EXPECT_EQ(m.wallGrid, m.layoutCells);
  EXPECT_EQ(m.objectGrid, m.wallGrid);
  EXPECT_EQ(m.wallGrid[0], 1);
  EXPECT_EQ(m.wallGrid[1 * 22 + 1], 0);
  ASSERT_EQ(m.placements.size(), 2u);
  EXPECT_EQ(m.placements[0], nullptr);
  ASSERT_NE(m.placements[1], nullptr);
  EXPECT_EQ(m.PlacementAt(0, 0), m.placements[1]);
  EXPECT_FLOAT_EQ(m.minimum.x, -11.0f);
  EXPECT_FLOAT_EQ(m.maximum.z, 11.0f);
  // Floor 12: brightness 0.9, every channel of the light within 0.45 .. 1.9.
  EXPECT_EQ(g_SceneConf.light.type, gpu::LightType::Directional);
  EXPECT_GE(g_SceneConf.light.diffuse.g, 0.45f);
  EXPECT_LT(g_SceneConf.light.diffuse.g, 1.9f);
  EXPECT_NEAR(g_SceneConf.light.direction.x, 0.6623f, 1e-4);
  EXPECT_EQ(g_SceneConf.light.range, 1000.0f);
  EXPECT_EQ(g_SceneConf.fogStart, 10.0f);
  EXPECT_EQ(g_SceneConf.fogEnd, 25.0f);
}

TEST_F(DungeonMapTest, SizesOutsideTheGridBoundLeaveTheMapAsItWas) {
  C_MapSimplePty& m = MapReading("rand.lua", "PlacementObjectName = { '', 'wall.x' }\n");
  m.GenerateDungeon(20, 20, 1.0f, kDungeonPillarRoom, 0);
  const std::vector<int32_t> before = m.wallGrid;
  struct Size {
    int32_t width, height;
    float cell;
  } sizes[] = {{0, 20, 1.0f}, {20, -3, 1.0f}, {257, 20, 1.0f}, {20, 20, 0.0f}};
  for (const Size& z : sizes) {
    ScriptedDraws draws;
    m.GenerateDungeon(z.width, z.height, z.cell, kDungeonMaze1, 0);
    EXPECT_EQ(draws.count, 0);
    EXPECT_EQ(m.gridWidth, 20);
    EXPECT_EQ(m.wallGrid, before);
  }
}

}  // namespace
