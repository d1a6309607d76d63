// The battle's mouse pick with a full field: 62 units (four of the party, 50 enemies,
// eight objects) spread over the ground, the cursor swept across the screen, each pick
// casting the ray through the main camera against every unit and the ground.
// Goal: a pick under 50 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/battle/flat_map.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "goal_report.h"

namespace {

void BM_MousePick62Units(benchmark::State& state) {
  SetScreenSize(1280, 720);
  auto battle = std::make_unique<C_SceneGame_Dummy>();
  battle->camera = new C_Camera();
  battle->camera->aspect = 1280.0f / 720.0f;
  battle->camera->position = {0, 9, -7.5f};
  battle->camera->lookAt = {0, 0, 0};
  battle->map = new battletest::FlatMap();
  battle->battleState = kBattleRunning;
  std::vector<C_BaseChara> units(62);
  for (size_t i = 0; i < units.size(); ++i) {
    C_BaseChara& u = units[i];
    u.inUse = u.visible = 1;
    u.kind = i < 4 ? 1 : i < 54 ? 1000 : 10000;
    u.side = i < 4 ? 0 : i < 54 ? 2 : 3;
    u.life = 10;
    u.position = {static_cast<float>(i % 8) - 3.5f, 0, static_cast<float>(i / 8) - 3.5f};
    battle->allUnits.push_back(&u);
  }
  int step = 0;
  for (auto _ : state) {
    // Across the middle of the screen: some picks hit a unit, some only the ground.
    g_MouseX = (step * 37) % 1000 - 500;
    g_MouseY = (step * 23) % 400 - 200;
    ++step;
    battle->hoveredUnit = battle->clickedUnit = nullptr;
    m3d::Vec3 point;
    uint8_t walkable = 0;
    battle->MousePick(&point, &walkable, true);
    benchmark::DoNotOptimize(battle->hoveredUnit);
    benchmark::DoNotOptimize(point);
  }
  battle->allUnits.clear();
  g_MouseX = g_MouseY = 0;
}
BENCHMARK(BM_MousePick62Units)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("battle: a mouse pick over 62 units", {"BM_MousePick62Units", "", 1e6, "us"}, 50),
};

}  // namespace

ORVANTA_BENCH_MAIN()
