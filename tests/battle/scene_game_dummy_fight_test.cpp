// A whole fight on the demo's battle grid run by the battle scene's own steps: units
// placed into the pools, routes from the path search handed over by the scene, the side
// steps, the contacts and the attack passes, the removal at each frame's end; and the
// same fight again under the same seed, frame for frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara_factory.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "support/battle_services_double.h"
#include "support/texture_fixture.h"
#include "world3d/astar_search.h"
#include "world3d/map_simple_pty.h"

namespace {

struct Outcome {
  int frames = 0;
  size_t allies = 0, enemies = 0;
  int32_t defeated = 0;
  std::vector<int32_t> lives;
  std::vector<float> xs;
  bool operator==(const Outcome&) const = default;
};

class BattleFightTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* name : {"map_floor.x", "map_atari.x", "map_wall01.x", "map_0000.lua", "atb_kabe.bmp",
                             "atb_event00.bmp", "unit01.x", "enemy01.x", "sword1.x", "3dVovoderChara.lua",
                             "charaInit_0000.lua", "charaInit_1000.lua", "charaInit_1001.lua"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + name, name);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    // Each search ends before the frame looks at it, so every run hands the same routes.
    AStarSetWaitForSearch(true);
  }
  void TearDown() override {
    AStarSetWaitForSearch(false);
    AStarFreeGrid();
    SetRandomSource({});
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }

  static constexpr int kMaxFrames = 3 * 60 * 60;  // three minutes of battle at most

  // The running state's steps of one frame, in the scene's order, without the camera,
  // the menus and the scripts; the animation step stands for the draw's first pass.
  static void Frame(C_SceneGame_Dummy& b) {
    testsupport::BattleServicesDouble::StepClock(17);
    const PadInput none{};
    b.TakePathResult();
    b.DispatchPathRequest();
    b.WorldStep(none, true);
    b.SeparateCharas();
    b.AttackPassAllies();
    b.AttackPassEnemies();
    b.MoveUnits();
    b.RemoveQueuedUnits();
    for (C_BaseChara* c : b.allUnits) {
      auto* u = static_cast<C_AnimeChara*>(c);
      if (u->anime.controller) u->anime.controller->AdvanceTime(u->animTime);
      u->animTime = 0;
    }
  }

  Outcome Fight(uint32_t seed) {
    SetRandomSource({});
    SeedRandom(seed);
    // The units' timers read the frame clock: each fight starts from the same one, the
    // frame length too, since the spawns step each unit once before the first frame.
    g_TotalMs = 0;
    g_NowMs = 0;
    testsupport::BattleServicesDouble::SetFrame17();
    // And from an empty model cache, as a battle that loads its models first does.
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    auto battle = std::make_unique<C_SceneGame_Dummy>();
    auto* map = new C_MapSimplePty();
    battle->map = map;
    EXPECT_EQ(map->Create(0, "map_floor.x", "map_atari.x", "map_0000.lua"), 0);
    map->LoadLayoutLua();
    battle->BuildPathGrid();
    EXPECT_GT(battle->gridWidth, 0);
    battle->CreatePools();
    battle->battleState = kBattleRunning;
    // The camera marker leads in slot 0, as the battle's first script places it; the
    // hero fights from slot 1.
    const CharaHandle anchor = battle->SetAlly({-6.5f, 0, -0.5f}, -1, 0);
    const CharaHandle hero = battle->SetAlly({-4.5f, 0, -0.5f}, 0, 0);
    const CharaHandle e0 = battle->SetEnemy({4.5f, 0, 1.5f}, 1000, 0, 1);
    const CharaHandle e1 = battle->SetEnemy({4.5f, 0, -2.5f}, 1001, 0, 1);
    EXPECT_NE(anchor, -1);
    EXPECT_NE(hero, -1);
    C_BaseChara* units[] = {battle->GetCharaByHandle(hero), battle->GetCharaByHandle(e0),
                            battle->GetCharaByHandle(e1)};
    for (C_BaseChara* u : units) EXPECT_NE(u, nullptr);
    Outcome o;
    while (o.frames < kMaxFrames && battle->allies.size() > 1 && !battle->enemies.empty()) {
      Frame(*battle);
      ++o.frames;
    }
    o.allies = battle->allies.size();
    o.enemies = battle->enemies.size();
    o.defeated = battle->defeatedCount;
    for (C_BaseChara* u : units) {
      o.lives.push_back(u ? u->life : -1);
      o.xs.push_back(u ? u->position.x : 0);
    }
    return o;
  }

  testsupport::FrameClockGuard clock;
};

TEST_F(BattleFightTest, OneSideFallsAndTheSameSeedFightsTheSameFight) {
  const Outcome first = Fight(12345);
  ASSERT_LT(first.frames, kMaxFrames) << "nobody fell in three minutes";
  EXPECT_TRUE((first.allies == 1) != (first.enemies == 0));
  EXPECT_EQ(first.defeated, 2 - static_cast<int32_t>(first.enemies)) << "each enemy that fell is counted once";
  EXPECT_GT(first.xs[0], -4.0f) << "the hero walked from its start to meet them";
  // Every fight under the seed is the same, the first of the process too.
  const Outcome second = Fight(12345);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Fight(12345), second);
}

}  // namespace
