// The grid path search on a 128 x 128 serpentine (walls every other row, each open at
// alternate ends, start and goal at the two ends), the worst shape for it: nearly every
// cell is opened and each step scans the whole open list. The engine's search, started on
// its thread and polled as the battle does, must stay within 1.2 times a plain copy of
// the same weighted search written here; a breadth-first search of the same grid is
// reported beside them, for what the weighting and the list scan cost.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <cmath>
#include <deque>
#include <thread>
#include <vector>

#include "world3d/astar_search.h"

namespace {

constexpr int kSize = 128;

bool Blocked(int x, int y) {
  if (y % 4 == 1) return x != kSize - 1;
  if (y % 4 == 3) return x != 0;
  return false;
}

struct Grid {
  std::vector<AStarCell> cells;
  Grid() {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        AStarCell c;
        c.x = x;
        c.y = y;
        c.state = Blocked(x, y) ? kAStarBlocked : kAStarUnvisited;
        cells.push_back(c);
      }
  }
};
const Grid& TheGrid() {
  static const Grid grid;
  return grid;
}
constexpr int kStartX = 0, kStartY = 0, kGoalX = 0, kGoalY = kSize - 1;

void BM_EngineSearch(benchmark::State& state) {
  AStarSetGrid(TheGrid().cells.data(), kSize, kSize);
  int32_t length = 0;
  for (auto _ : state) {
    g_PathRequest = {0, kStartX, kStartY, kGoalX, kGoalY, kStartX, kStartY};
    if (!AStarCanStart() || !AStarStartThread()) {
      state.SkipWithError("the search did not start");
      break;
    }
    while (AStarSearchRunning()) std::this_thread::yield();
    const AStarPoint* path = nullptr;
    AStarGetResult(&path, &length);
    benchmark::DoNotOptimize(path);
  }
  state.counters["moves"] = length;
  AStarFreeGrid();
}
BENCHMARK(BM_EngineSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same search as plainly as it can be written: four straight neighbours, twice the
// straight-line estimate, no reopening, the goal taken when generated, the open list
// scanned in the order opened.
void BM_PlainAStar(benchmark::State& state) {
  struct Node {
    float g, f;
    int parent;
    char state;  // 0 new, 1 open, 2 closed
  };
  std::vector<Node> nodes(kSize * kSize);
  std::vector<int> open;
  open.reserve(kSize * kSize);
  int moves = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSize * kSize; ++i) nodes[i] = {0, 0, -1, char(Blocked(i % kSize, i / kSize) ? 3 : 0)};
    open.clear();
    int cur = kStartY * kSize + kStartX, goal = kGoalY * kSize + kGoalX;
    bool found = false;
    while (!found) {
      nodes[cur].state = 2;
      const int cx = cur % kSize, cy = cur / kSize;
      const int steps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
      for (const auto& s : steps) {
        const int nx = cx + s[0], ny = cy + s[1];
        if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
        const int n = ny * kSize + nx;
        if (n == goal) {
          nodes[n].parent = cur;
          found = true;
          break;
        }
        if (nodes[n].state != 0) continue;
        const float ex = float(kGoalX - nx), ey = float(kGoalY - ny);
        nodes[n] = {nodes[cur].g + 1.0f, 0, cur, 1};
        nodes[n].f = nodes[n].g + std::sqrt(ex * ex + ey * ey) * 2.0f;
        open.push_back(n);
      }
      if (found) break;
      float best = 999999.0f;
      int next = -1;
      for (int n : open)
        if (nodes[n].state == 1 && nodes[n].f < best) best = nodes[n].f, next = n;
      if (next < 0) break;
      cur = next;
    }
    moves = 0;
    for (int c = nodes[goal].parent; c >= 0 && found; c = nodes[c].parent) {
      ++moves;
      if (c == kStartY * kSize + kStartX) break;
    }
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = moves;
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BreadthFirst(benchmark::State& state) {
  std::vector<int> dist(kSize * kSize);
  std::deque<int> queue;
  int moves = 0;
  for (auto _ : state) {
    std::fill(dist.begin(), dist.end(), -1);
    queue.assign(1, kStartY * kSize + kStartX);
    dist[queue.front()] = 0;
    const int goal = kGoalY * kSize + kGoalX;
    while (!queue.empty()) {
      const int c = queue.front();
      queue.pop_front();
      if (c == goal) break;
      const int cx = c % kSize, cy = c / kSize;
      const int steps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
      for (const auto& s : steps) {
        const int nx = cx + s[0], ny = cy + s[1];
        if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize || Blocked(nx, ny)) continue;
        const int n = ny * kSize + nx;
        if (dist[n] >= 0) continue;
        dist[n] = dist[c] + 1;
        queue.push_back(n);
      }
    }
    moves = dist[goal];
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = moves;
}
BENCHMARK(BM_BreadthFirst)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool kGoalPlain = goal::RatioAtMost("path search 128 x 128 serpentine, engine / plain A*", {"BM_EngineSearch"},
                                          {"BM_PlainAStar"}, 1.2);
// Reported, not judged: the weighted search's list scan against the plain walk of a
// breadth-first search.
const bool kReportBreadthFirst = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    double a = 0, b = 0;
    if (goal::Read(r, {"BM_EngineSearch"}, &a) && goal::Read(r, {"BM_BreadthFirst"}, &b) && b > 0)
      goal::Line("path search 128 x 128 serpentine, engine / breadth-first", goal::Figure(a / b, "x") + " (" +
                     goal::Figure(a * 1e3, "ms") + " / " + goal::Figure(b * 1e6, "us") + ")",
                 "reported", true);
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
