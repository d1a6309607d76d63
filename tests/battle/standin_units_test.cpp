// The battle stand-in's units on the demo map: each gets a route from the path search
// that starts at its own cell, ends on its goal and keeps out of the walls, and leaving
// the battle gives every model back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/standin_units.h"
#include "core/globals.h"
#include "support/texture_fixture.h"
#include "world3d/astar_search.h"
#include "world3d/map_simple_pty.h"

namespace {

class StandInUnitsTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* n : {"map_floor.x", "map_atari.x", "map_wall01.x", "map_0000.lua", "atb_kabe.bmp",
                          "atb_event00.bmp", "unit01.x", "enemy01.x", "sword1.x", "3dVovoderChara.lua",
                          "charaInit_0000.lua", "charaInit_1000.lua", "charaInit_1001.lua"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + n, n);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    ASSERT_EQ(map_.Create(0, "map_floor.x", "map_atari.x", "map_0000.lua"), 0);
    map_.LoadLayoutLua();
    // The routes arrive in the frame after their request, as on the harness's clock.
    AStarSetWaitForSearch(true);
    g_FrameMs = 17;
    g_FrameFactor = g_FrameFactorCopy = 1.0f;
  }
  void TearDown() override {
    AStarSetWaitForSearch(false);
    map_.ReleaseModel();
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
  C_MapSimplePty map_;
};

TEST_F(StandInUnitsTest, EveryUnitGetsARouteFromItsCellToItsGoalRoundTheWalls) {
  C_StandInUnits units;
  units.Load(&map_);
  ASSERT_EQ(units.Units().size(), 3u);
  std::vector<m3d::Vec3> starts, goals;
  for (const C_AnimeChara* u : units.Units()) {
    starts.push_back(u->position);
    ASSERT_FALSE(u->pendingGoals.empty());
    goals.push_back(u->pendingGoals.front());
  }
  for (int frame = 0; frame < 8; ++frame) units.Update();
  for (size_t i = 0; i < starts.size(); ++i) {
    const C_AnimeChara* u = units.Units()[i];
    ASSERT_EQ(u->routeState, kRouteFollowing) << "unit " << i;
    ASSERT_GE(u->routePoints.size(), 2u);
    EXPECT_FLOAT_EQ(u->routePoints.front().x, goals[i].x);
    EXPECT_FLOAT_EQ(u->routePoints.front().y, goals[i].z);
    const m3d::Vec2 first = u->routePoints.back();
    EXPECT_EQ(map_.WorldXToColumn(first.x), map_.WorldXToColumn(starts[i].x)) << "unit " << i;
    EXPECT_EQ(map_.WorldZToRow(first.y), map_.WorldZToRow(starts[i].z)) << "unit " << i;
    for (const m3d::Vec2& p : u->routePoints)
      EXPECT_EQ(map_.GetCellWall(map_.WorldXToColumn(p.x), map_.WorldZToRow(p.y)), 0) << p.x << " " << p.y;
  }
  units.Release();
  for (const ModelCacheEntryInfo& e : g_AnimeCharaFactory->Describe())
    if (e.name == "unit01.x" || e.name == "enemy01.x" || e.name == "sword1.x") EXPECT_EQ(e.references, 0) << e.name;
}

}  // namespace
