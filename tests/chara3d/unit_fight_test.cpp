// A whole fight on the demo's battle grid: one party unit against two enemies, each side
// driven by its AI, walking routes from the path search and trading blows until one side
// has fallen; and the same fight again under the same seed, frame for frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "support/texture_fixture.h"
#include "support/unit_world.h"

namespace {

struct Outcome {
  int frames = 0;
  int alliesStanding = 0, enemiesStanding = 0;
  int alliesHits = 0, enemiesHits = 0;
  std::vector<int32_t> lives;
  std::vector<float> xs;
  bool operator==(const Outcome&) const = default;
};

class UnitFightTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* name : {"map_floor.x", "map_atari.x", "map_wall01.x", "map_0000.lua", "atb_kabe.bmp",
                             "atb_event00.bmp", "unit01.x", "enemy01.x", "sword1.x", "3dVovoderChara.lua", "charaInit_0000.lua",
                             "charaInit_1000.lua", "charaInit_1001.lua"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + name, name);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }

  // Three minutes of battle at most.
  static constexpr int kMaxFrames = 3 * 60 * 60;

  Outcome Fight(uint32_t seed) {
    C_MapSimplePty map;
    EXPECT_EQ(map.Create(0, "map_floor.x", "map_atari.x", "map_0000.lua"), 0);
    map.LoadLayoutLua();
    testsupport::UnitWorld world(&map);
    world.Seed(seed);
    C_ZikiPty ally;
    C_EnemyPty enemies[2];
    struct Place {
      C_AnimeChara* unit;
      int32_t side, kind;
      m3d::Vec3 at;
    };
    const Place places[] = {{&ally, 0, 0, {-4.5f, 0, -0.5f}},
                            {&enemies[0], 2, 1000, {4.5f, 0, 1.5f}},
                            {&enemies[1], 2, 1001, {4.5f, 0, -2.5f}}};
    for (const Place& p : places) {
      p.unit->scene = &world;
      p.unit->map = &map;
      EXPECT_EQ(p.unit->Setup(p.side, p.kind), 0);
      p.unit->position = {p.at.x, 5.0f, p.at.z};
      p.unit->previousPosition = p.unit->olderPosition = p.unit->position;
      p.unit->holdPoint = p.at;
      world.Add(p.unit);
    }
    Outcome o;
    while (o.frames < kMaxFrames && world.Standing(0) > 0 && world.Standing(2) > 0) {
      world.Step();
      ++o.frames;
    }
    o.alliesStanding = world.Standing(0);
    o.enemiesStanding = world.Standing(2);
    for (const auto& h : world.hits) (h.attacker->side == 0 ? o.alliesHits : o.enemiesHits) += 1;
    for (const Place& p : places) {
      o.lives.push_back(p.unit->life);
      o.xs.push_back(p.unit->position.x);
    }
    return o;
  }

  testsupport::FrameClockGuard clock;
};

TEST_F(UnitFightTest, OneSideFallsAndTheSameSeedFightsTheSameFight) {
  const Outcome first = Fight(12345);
  EXPECT_LT(first.frames, kMaxFrames) << "nobody fell in three minutes";
  EXPECT_TRUE((first.alliesStanding == 0) != (first.enemiesStanding == 0));
  // Both sides landed blows: they met, aimed and swung, not only one of them.
  EXPECT_GT(first.alliesHits, 0);
  EXPECT_GT(first.enemiesHits, 0);
  // The ally walked from its start to meet them.
  EXPECT_GT(first.xs[0], -4.0f);
  const Outcome again = Fight(12345);
  EXPECT_EQ(again, first);
}

}  // namespace
