// The random floors at the battle's largest size, 28 x 28, without the map data's Lua read:
// every kind must be generated in under 20 us. A plain recursive-backtracker maze of the
// same grid, written here, is measured in the same run beside them, so that a slow figure
// on a loaded machine can be told from a slow generator.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <string>
#include <vector>

#include "core/random_source.h"
#include "world3d/dungeon_generator.h"

namespace {

constexpr int kSide = 28;

void BM_Dungeon(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  SeedRandom(99);
  DungeonLayout g;
  for (auto _ : state) {
    GenerateDungeonLayout(&g, kSide, kSide, kind);
    benchmark::DoNotOptimize(g.cells.data());
  }
}
BENCHMARK(BM_Dungeon)->DenseRange(0, kDungeonKindCount - 1)->Unit(benchmark::kMicrosecond);

// A perfect maze carved by a depth-first walk with an explicit stack over the odd cells
// of the same grid, its walls in a byte grid like the generator's.
void BM_PlainBacktrackerMaze(benchmark::State& state) {
  SeedRandom(99);
  std::vector<uint8_t> cells(kSide * kSide);
  std::vector<int> stack;
  stack.reserve(kSide * kSide);
  for (auto _ : state) {
    std::fill(cells.begin(), cells.end(), 1);
    stack.assign(1, 1 * kSide + 1);
    cells[1 * kSide + 1] = 0;
    while (!stack.empty()) {
      const int c = stack.back();
      const int x = c % kSide, y = c / kSide;
      int options[4], n = 0;
      const int steps[4][2] = {{0, -2}, {-2, 0}, {2, 0}, {0, 2}};
      for (int i = 0; i < 4; ++i) {
        const int nx = x + steps[i][0], ny = y + steps[i][1];
        if (nx > 0 && ny > 0 && nx < kSide - 1 && ny < kSide - 1 && cells[ny * kSide + nx]) options[n++] = i;
      }
      if (n == 0) {
        stack.pop_back();
        continue;
      }
      const int i = options[RandInt(n)];
      const int nx = x + steps[i][0], ny = y + steps[i][1];
      cells[(y + steps[i][1] / 2) * kSide + x + steps[i][0] / 2] = 0;
      cells[ny * kSide + nx] = 0;
      stack.push_back(ny * kSide + nx);
    }
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_PlainBacktrackerMaze)->Unit(benchmark::kMicrosecond);

const bool kGoals = [] {
  for (int kind = 0; kind < kDungeonKindCount; ++kind)
    goal::AtMost("random floor kind " + std::to_string(kind) + " at 28 x 28",
                 {"BM_Dungeon/" + std::to_string(kind), "", 1e6, "us"}, 20.0);
  goal::Goals().push_back([](const goal::Results& r) {
    double plain = 0;
    if (!goal::Read(r, {"BM_PlainBacktrackerMaze", "", 1e6, "us"}, &plain)) return;
    goal::Line("random floor baseline: plain backtracker maze at 28 x 28", goal::Figure(plain, "us"), "reported",
               true);
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
