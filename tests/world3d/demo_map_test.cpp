// The demo's battle map as the battle will load it: the grid map from its map set's names,
// its Lua map data, both models and the attribute textures; and the same models as a
// hand-made map, whose collision model carries the exit's event face.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/texture_fixture.h"
#include "world3d/map_simple_pty.h"

namespace {

class DemoMapTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* name : {"map_floor.x", "map_atari.x", "map_wall01.x", "map_0000.lua", "atb_kabe.bmp",
                             "atb_event00.bmp"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + name, name);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
};

TEST_F(DemoMapTest, TheGridMapLoadsWithItsWallsPropsAndGround) {
  C_MapSimplePty m;
  ASSERT_EQ(m.Create(0, "map_floor.x", "map_atari.x", "map_0000.lua"), 0);
  m.LoadLayoutLua();
  ASSERT_EQ(m.gridWidth, 20);
  ASSERT_EQ(m.gridHeight, 20);
  EXPECT_EQ(m.layoutCells, m.wallGrid);
  EXPECT_EQ(m.objectGrid, m.wallGrid);
  ASSERT_EQ(m.placements.size(), 2u);
  ASSERT_NE(m.placements[1], nullptr);
  EXPECT_STREQ(m.placements[1]->modelName, "map_wall01.x");
  ASSERT_NE(m.placements[1]->model, nullptr);
  EXPECT_EQ(m.placements[1]->model->loaded, 1);
  EXPECT_FLOAT_EQ(m.minimum.x, -10.0f);
  EXPECT_FLOAT_EQ(m.maximum.z, 10.0f);
  // Walls round the edge, the exit gap on the right, an open middle.
  EXPECT_EQ(m.GetCellWall(0, 5), 1);
  EXPECT_EQ(m.GetCellWall(19, 10), 0);
  EXPECT_EQ(m.GetWallAt({0.5f, 0, 0.5f}), 0);
  float d = 0;
  EXPECT_TRUE(m.RayDown({0.5f, 0, 0.5f}, 0.08f, 99999.9f, &d));
  EXPECT_NEAR(d, 0.08f, 1e-5);
  // The wall block stands centred in its cell.
  ASSERT_TRUE(m.PlaceObjectFor(0, 0));
  EXPECT_NEAR(m.placements[1]->world.m[3][0], -9.5f, 1e-5);
  EXPECT_NEAR(m.placements[1]->world.m[3][2], 9.5f, 1e-5);
  m.Draw(0);
}

TEST_F(DemoMapTest, TheCollisionModelReportsTheExit) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "map_floor.x", "map_atari.x", ""), 0);
  EXPECT_EQ(m.attributes[0], 0);
  EXPECT_EQ(m.attributes[1], 2);
  m.LockCollisionMesh();
  struct Case {
    m3d::Vec3 centre;
    bool pushed;
    float pushX;
    int32_t event;
  };
  const Case cases[] = {
      {{9.3f, 1.0f, -1.0f}, false, 0, 0},     // 0.2 before the exit's face, 0.7 from the wall
      {{9.7f, 1.0f, -1.0f}, true, -0.2f, -1},  // past the face, 0.3 from the wall
      {{9.3f, 1.0f, 3.0f}, false, 0, -1},     // beside the exit
  };
  for (const Case& c : cases) {
    m3d::Vec3 push;
    int32_t event = 7;
    EXPECT_EQ(m.SphereVsMap(&push, nullptr, c.centre, 0.5f, m.CellIndex(c.centre), &event, 1), c.pushed) << c.centre.x;
    EXPECT_NEAR(push.x, c.pushX, 1e-5);
    EXPECT_EQ(event, c.event);
  }
  m.UnlockCollisionMesh();
}

}  // namespace
