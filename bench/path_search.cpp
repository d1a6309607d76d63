// The grid path search on a 128 x 128 serpentine (walls every other row, each open at
// alternate ends, start and goal at the two ends), the worst shape for it: nearly every
// cell is opened and each step scans the whole open list. The engine's search, started on
// its thread and polled as the battle does, must stay within 1.2 times a plain copy of
// the same weighted search written here; a breadth-first search of the same grid is
// reported beside them, for what the weighting and the list scan cost.
//
// The same three on the battle's own grid, the hand-made map's 40 x 40 layout, over 2,000
// fixed pairs of open cells: there the engine's search runs its step loop on the
// benchmark's thread (as the search thread would), so that the figure is the search and
// not the start of 2,000 threads.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "core/random_source.h"
#include "world3d/astar_search.h"
#include "world3d/map_pty.h"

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

// A grid as the plain searches read it: one byte a cell, row-major.
struct PlainGrid {
  int width = 0, height = 0;
  std::vector<uint8_t> blocked;
};

constexpr int kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

// The same search as plainly as it can be written: four straight neighbours in the same
// order, twice the straight-line estimate, no reopening, the goal taken when generated,
// the open list scanned in the order opened. The moves of the path it finds (the cells
// from the goal's parent back to the start, as the engine counts them), or 0.
class PlainAStar {
 public:
  int Search(const PlainGrid& g, int start, int goal) {
    const int n = g.width * g.height;
    nodes_.resize(n);
    // Through a local pointer: the stores of the one-byte states could otherwise alias
    // the vector's own pointer and make it be read again at every step.
    Node* const nodes = nodes_.data();
    for (int i = 0; i < n; ++i) nodes[i] = {0, 0, -1, char(g.blocked[i] ? 3 : 0)};
    open_.clear();
    const int gx = goal % g.width, gy = goal / g.width;
    int cur = start;
    bool found = false;
    while (!found) {
      nodes[cur].state = 2;
      const int cx = cur % g.width, cy = cur / g.width;
      for (const auto& s : kSteps) {
        const int nx = cx + s[0], ny = cy + s[1];
        if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
        const int k = ny * g.width + nx;
        if (k == goal) {
          nodes[k].parent = cur;
          found = true;
          break;
        }
        if (nodes[k].state != 0) continue;
        const float ex = float(gx - nx), ey = float(gy - ny);
        nodes[k] = {nodes[cur].g + 1.0f, 0, cur, 1};
        nodes[k].f = nodes[k].g + std::sqrt(ex * ex + ey * ey) * 2.0f;
        open_.push_back(k);
      }
      if (found) break;
      float best = 999999.0f;
      int next = -1;
      for (int k : open_)
        if (nodes[k].state == 1 && nodes[k].f < best) best = nodes[k].f, next = k;
      if (next < 0) break;
      cur = next;
    }
    int moves = 0;
    for (int c = nodes[goal].parent; c >= 0 && found; c = nodes[c].parent) {
      ++moves;
      if (c == start) break;
    }
    return moves;
  }

 private:
  struct Node {
    float g, f;
    int parent;
    char state;  // 0 new, 1 open, 2 closed, 3 blocked
  };
  std::vector<Node> nodes_;
  std::vector<int> open_;
};

// A breadth-first search of the same grid: the shortest path's moves, or -1.
class PlainBreadthFirst {
 public:
  int Search(const PlainGrid& g, int start, int goal) {
    dist_.assign(size_t(g.width) * g.height, -1);
    queue_.resize(dist_.size());
    size_t head = 0, tail = 0;
    queue_[tail++] = start;
    dist_[start] = 0;
    while (head < tail) {
      const int c = queue_[head++];
      if (c == goal) break;
      const int cx = c % g.width, cy = c / g.width;
      for (const auto& s : kSteps) {
        const int nx = cx + s[0], ny = cy + s[1];
        if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
        const int k = ny * g.width + nx;
        if (g.blocked[k] || dist_[k] >= 0) continue;
        dist_[k] = dist_[c] + 1;
        queue_[tail++] = k;
      }
    }
    return dist_[goal];
  }

 private:
  std::vector<int> dist_, queue_;
};

const PlainGrid& TheSerpentine() {
  static const PlainGrid grid = [] {
    PlainGrid g{kSize, kSize, {}};
    for (int i = 0; i < kSize * kSize; ++i) g.blocked.push_back(Blocked(i % kSize, i / kSize));
    return g;
  }();
  return grid;
}

void BM_PlainAStar(benchmark::State& state) {
  PlainAStar search;
  int moves = 0;
  for (auto _ : state) {
    moves = search.Search(TheSerpentine(), kStartY * kSize + kStartX, kGoalY * kSize + kGoalX);
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = moves;
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BreadthFirst(benchmark::State& state) {
  PlainBreadthFirst search;
  int moves = 0;
  for (auto _ : state) {
    moves = search.Search(TheSerpentine(), kStartY * kSize + kStartX, kGoalY * kSize + kGoalX);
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

// ---- the 40 x 40 layout, 2,000 pairs

constexpr int kLayoutSide = 40;
constexpr int kPairs = 2000;

struct Layout {
  PlainGrid grid;
  std::vector<AStarCell> cells;
  std::vector<std::array<int, 4>> pairs;  // start x, y, goal x, y
  Layout() {
    C_MapPty map;
    map.BuildLayoutGrid(3);
    const int32_t* layout = map.GetLayoutCells();
    grid.width = grid.height = kLayoutSide;
    std::vector<int> open;
    for (int i = 0; i < kLayoutSide * kLayoutSide; ++i) {
      grid.blocked.push_back(layout[i] == 1);
      AStarCell c;
      c.x = i % kLayoutSide;
      c.y = i / kLayoutSide;
      c.state = grid.blocked.back() ? kAStarBlocked : kAStarUnvisited;
      cells.push_back(c);
      if (!grid.blocked.back()) open.push_back(i);
    }
    SeedRandom(20240);
    while (pairs.size() < size_t(kPairs)) {
      const int a = open[RandInt(int(open.size()))], b = open[RandInt(int(open.size()))];
      if (a == b) continue;
      pairs.push_back({a % kLayoutSide, a / kLayoutSide, b % kLayoutSide, b / kLayoutSide});
    }
  }
};
const Layout& TheLayout() {
  static const Layout layout;
  return layout;
}

void BM_EngineSearchPairs(benchmark::State& state) {
  const Layout& l = TheLayout();
  AStarSetGrid(l.cells.data(), kLayoutSide, kLayoutSide);
  int64_t moves = 0;
  for (auto _ : state) {
    moves = 0;
    for (const auto& p : l.pairs) {
      g_PathRequest = {0, p[0], p[1], p[2], p[3], p[0], p[1]};
      if (!AStarCanStart()) continue;
      g_PathSearchRunning.store(1, std::memory_order_release);
      AStarThreadProc();
      const AStarPoint* path = nullptr;
      int32_t length = 0;
      AStarGetResult(&path, &length);
      moves += length;
    }
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = double(moves);
  AStarFreeGrid();
}
BENCHMARK(BM_EngineSearchPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain searches over the same pairs.
template <typename Search>
void PlainPairs(benchmark::State& state) {
  const Layout& l = TheLayout();
  Search search;
  int64_t moves = 0;
  for (auto _ : state) {
    moves = 0;
    for (const auto& p : l.pairs) {
      const int found = search.Search(l.grid, p[1] * kLayoutSide + p[0], p[3] * kLayoutSide + p[2]);
      if (found > 0) moves += found;
    }
    benchmark::DoNotOptimize(moves);
  }
  state.counters["moves"] = double(moves);
}
void BM_PlainAStarPairs(benchmark::State& state) { PlainPairs<PlainAStar>(state); }
BENCHMARK(BM_PlainAStarPairs)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BreadthFirstPairs(benchmark::State& state) { PlainPairs<PlainBreadthFirst>(state); }
BENCHMARK(BM_BreadthFirstPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kGoalPairs = goal::RatioAtMost("path search 40 x 40 layout, 2000 pairs, engine / plain A*",
                                          {"BM_EngineSearchPairs"}, {"BM_PlainAStarPairs"}, 1.2);
const bool kReportPairsBreadthFirst = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    double a = 0, b = 0;
    if (goal::Read(r, {"BM_EngineSearchPairs"}, &a) && goal::Read(r, {"BM_BreadthFirstPairs"}, &b) && b > 0)
      goal::Line("path search 40 x 40 layout, 2000 pairs, engine / breadth-first",
                 goal::Figure(a / b, "x") + " (" + goal::Figure(a * 1e6 / kPairs, "us") + " / " +
                     goal::Figure(b * 1e6 / kPairs, "us") + " a pair)",
                 "reported", true);
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
