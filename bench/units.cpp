// Every unit rule of one battle frame for 62 units (12 of the party, 50 enemies) on the
// demo's battle map, through the stand-in world step of the tests and a null device: the
// side steps (target search, AI step, stick, route, ground ray, attacks, animation), one
// path search, the moves against the grid walls, the pushes and the attack passes.
// Goal: under 1 ms a frame. Beside it the same units with the AI off (holding their place,
// so no search, probe or route), measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/unit_world.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "core/render_device.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_fact.h"
#include "goal_report.h"
#include "platform/gpu/null_device.h"
#include "temp_game_folder.h"

namespace {

// A game folder with the demo's map and units, a null device and the texture caches.
class Folder {
  benchfolder::TempGameFolder folder_{"map_floor.x",        "map_atari.x",        "map_wall01.x",    "map_0000.lua",
                                      "atb_kabe.bmp",       "atb_event00.bmp",    "unit01.x",        "enemy01.x",
                                      "sword1.x",           "3dVovoderChara.lua", "charaInit_0000.lua",
                                      "charaInit_1000.lua", "charaInit_1001.lua"};
  benchfolder::ModelCaches caches_;
};

// The 62 units placed on the demo map: the party on the left, the enemies on the right,
// one to a cell; nobody falls, so every frame does the work of 62 units.
class Battle {
 public:
  explicit Battle(bool ai) {
    if (map_.Create(0, "map_floor.x", "map_atari.x", "map_0000.lua") != 0) std::abort();
    map_.LoadLayoutLua();
    world_ = std::make_unique<testsupport::UnitWorld>(&map_);
    world_->Seed(1);
    for (int i = 0; i < 62; ++i) {
      const bool ally = i < 12;
      std::unique_ptr<C_AnimeChara> u;
      if (ally) u = std::make_unique<C_ZikiPty>();
      else u = std::make_unique<C_EnemyPty>();
      u->scene = world_.get();
      u->map = &map_;
      u->Setup(ally ? 0 : 2, ally ? 0 : 1000 + i % 2);
      const int column = ally ? 2 + i % 3 : 9 + (i - 12) % 8, row = ally ? 4 + i / 3 : 2 + (i - 12) / 8;
      map_.GetCellCentre(&u->position, float(column), float(row));
      u->previousPosition = u->olderPosition = u->holdPoint = u->position;
      u->life = u->maxLife = 1000000;
      if (!ai) {
        u->actionPattern = 4;
        u->subPattern = 0;
      }
      world_->Add(u.get());
      units_.push_back(std::move(u));
    }
    // The units drop onto the ground and meet before the frames are timed.
    for (int f = 0; f < 120; ++f) Frame();
  }
  void Frame() {
    world_->Step();
    world_->log.clear();
    world_->hits.clear();
  }

 private:
  C_MapSimplePty map_;
  std::unique_ptr<testsupport::UnitWorld> world_;
  std::vector<std::unique_ptr<C_AnimeChara>> units_;
};

void BM_UnitsFrame(benchmark::State& state) {
  static Folder folder;
  Battle battle(state.range(0) != 0);
  for (auto _ : state) battle.Frame();
}
BENCHMARK(BM_UnitsFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("units: 62 units with their AI, every rule of a frame", {"BM_UnitsFrame/1", "", 1e3, "ms"}, 1.0),
    goal::AtMost("units: the same 62 units with the AI off (baseline)", {"BM_UnitsFrame/0", "", 1e3, "ms"}, 1.0),
};

}  // namespace

ORVANTA_BENCH_MAIN()
