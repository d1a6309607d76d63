// The battle's 128 generators in one frame, every one busy: area triggers (spheres and
// boxes, on entry and every frame) each watching the 50 enemy slots and the four party
// slots of a full battle, spawners and timers counting down among them, the units moving
// through the areas so the inside lists change from frame to frame.
// Goal: the frame's update of all 128 under 20 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chara3d/base_chara.h"
#include "chara3d/generate_chara.h"
#include "core/globals.h"
#include "goal_report.h"

namespace {

constexpr int kGenerators = 128, kEnemies = 50, kParty = 4;

// A battle that counts what the generators ask of it and places nothing.
class CountingBattle : public BattleServices {
 public:
  void PrependPathRequest(C_BaseChara*) override {}
  void AppendPathRequest(C_BaseChara*) override {}
  void CancelPathRequests(C_BaseChara*) override {}
  void StartBattleEvent(const char*, const char*) override { ++events; }
  int32_t SetEnemy(const m3d::Vec3&, int32_t, float, int32_t) override {
    ++spawns;
    return -1;
  }
  int64_t events = 0, spawns = 0;
};

struct Battle {
  Battle() {
    for (int i = 0; i < kEnemies + kParty; ++i) {
      auto u = std::make_unique<C_BaseChara>();
      u->kind = i < kEnemies ? 1000 : 1;
      u->inUse = 1;
      u->life = 10;
      u->mapSphere.radius = 0.5f;
      units.push_back(std::move(u));
    }
    for (int g = 0; g < kGenerators; ++g) {
      auto gen = std::make_unique<C_GenerateChara>();
      gen->scene = &battle;
      gen->number = g;
      const float x = float(g % 16) * 3.0f - 24.0f, z = float(g / 16) * 3.0f - 12.0f;
      if (g % 2)
        gen->SetSphereArea({x, 0, z}, 1.5f);
      else
        gen->SetBoxArea({x + 1.5f, 99999.9f, z + 1.5f}, {x - 1.5f, -99999.9f, z - 1.5f});
      switch (g % 8) {
        case 6: gen->SetSpawnKinds(3000, {1000, 1001}); break;
        case 7: gen->SetTimerEvent("ev.evt", 2000, true, "*lbl_T"); break;
        default: gen->SetAreaEvent("ev.evt", "*lbl_Area"); break;
      }
      if (g % 8 == 1) gen->type = kGeneratorAreaRepeat;
      for (auto& u : units) gen->AddTriggerChara(u.get());
      generators.push_back(std::move(gen));
    }
  }
  // The units walk round circles that cross many areas: their places for a run of frames
  // are worked out beforehand, so a frame only copies them in.
  static constexpr int kPath = 256;
  void PlanPaths() {
    paths.resize(kPath * units.size());
    for (int f = 0; f < kPath; ++f)
      for (size_t i = 0; i < units.size(); ++i) {
        const float a = float(f) * 0.02f + float(i) * 0.7f;
        paths[size_t(f) * units.size() + i] = {std::cos(a) * 20.0f, 0, std::sin(a) * 10.0f};
      }
  }
  void Move(int frame) {
    const m3d::Vec3* p = &paths[size_t(frame % kPath) * units.size()];
    for (size_t i = 0; i < units.size(); ++i) units[i]->position = p[i];
  }
  std::vector<m3d::Vec3> paths;
  CountingBattle battle;
  std::vector<std::unique_ptr<C_BaseChara>> units;
  std::vector<std::unique_ptr<C_GenerateChara>> generators;
};

void BM_GeneratorsFrame(benchmark::State& state) {
  Battle b;
  b.PlanPaths();
  g_FrameMs = 17;
  int frame = 0;
  for (auto _ : state) {
    b.Move(frame++);
    for (auto& g : b.generators) g->Tick();
  }
  benchmark::DoNotOptimize(b.battle.events);
  state.counters["events_a_frame"] = double(b.battle.events) / double(frame ? frame : 1);
}
BENCHMARK(BM_GeneratorsFrame)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("generators: 128 with watched lists a frame", {"BM_GeneratorsFrame", "", 1e6, "us"}, 20),
};

}  // namespace

ORVANTA_BENCH_MAIN()
