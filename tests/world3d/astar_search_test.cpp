// The path search against a breadth-first oracle, and its hand-over between threads.
// This file builds on its own too (the ThreadSanitizer build of the search), so it uses
// nothing of the engine beyond the search.
#include "world3d/astar_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Cell {
  int32_t x, y;
  bool operator==(const Cell&) const = default;
};

// Rows of the layout, '#' blocked.
std::vector<AStarCell> MakeCells(const std::vector<std::string>& rows) {
  std::vector<AStarCell> cells;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      AStarCell c;
      c.x = static_cast<int32_t>(x);
      c.y = static_cast<int32_t>(y);
      c.state = rows[y][x] == '#' ? kAStarBlocked : kAStarUnvisited;
      cells.push_back(c);
    }
  return cells;
}

int32_t SetRows(const std::vector<std::string>& rows) {
  std::vector<AStarCell> cells = MakeCells(rows);
  return AStarSetGrid(cells.data(), static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
}

void Request(Cell start, Cell goal) {
  g_PathRequest = {0, start.x, start.y, goal.x, goal.y, start.x, start.y};
}

// Waits for the search thread by polling, as the battle does each frame.
void WaitForSearch() {
  while (AStarSearchRunning()) std::this_thread::yield();
}

struct Outcome {
  bool started = false, found = false;
  std::vector<Cell> path;
};

Outcome Search(Cell start, Cell goal) {
  Outcome o;
  Request(start, goal);
  if (!AStarCanStart()) return o;
  o.started = AStarStartThread();
  if (!o.started) return o;
  WaitForSearch();
  const AStarPoint* path = nullptr;
  int32_t length = 0;
  o.found = AStarGetResult(&path, &length);
  for (int32_t i = 0; i < length; ++i) o.path.push_back({path[i].x, path[i].y});
  return o;
}

// Moves from start to goal on the open cells, -1 when the goal cannot be reached.
int BreadthFirst(const std::vector<std::string>& rows, Cell start, Cell goal) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<int> dist(static_cast<size_t>(w * h), -1);
  std::deque<Cell> queue{start};
  dist[start.y * w + start.x] = 0;
  while (!queue.empty()) {
    Cell c = queue.front();
    queue.pop_front();
    if (c == goal) return dist[c.y * w + c.x];
    const Cell steps[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (Cell s : steps) {
      Cell n{c.x + s.x, c.y + s.y};
      if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || rows[n.y][n.x] == '#' || dist[n.y * w + n.x] >= 0) continue;
      dist[n.y * w + n.x] = dist[c.y * w + c.x] + 1;
      queue.push_back(n);
    }
  }
  return -1;
}

bool Adjacent(Cell a, Cell b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

class AStarSearchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AStarSetStepObserver(nullptr);
    AStarSetAllocator(nullptr);
    AStarSetWaitForSearch(false);
    AStarFreeGrid();
  }
};

TEST_F(AStarSearchTest, EdgeCasesGiveTheirPaths) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    Cell start, goal;
    bool found;
    std::vector<Cell> path;
  } cases[] = {
      {"a row", {"....."}, {0, 0}, {3, 0}, true, {{2, 0}, {1, 0}, {0, 0}}},
      {"next to the goal", {"...", "...", "..."}, {1, 1}, {2, 1}, true, {{1, 1}}},
      // The start is closed first; its four neighbours tie on f and the one opened
      // first, above the start, is expanded and finds the start as the goal.
      {"the goal is the start", {".....", ".....", ".....", ".....", "....."}, {2, 2}, {2, 2}, true,
       {{2, 1}, {2, 2}}},
      {"a walled-in goal", {".....", "..#..", ".#.#.", "..#.."}, {0, 0}, {2, 2}, false, {}},
      {"a start with no way out", {".#...", "#...."}, {0, 0}, {4, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SetRows(c.rows), kAStarOk);
    Outcome o = Search(c.start, c.goal);
    EXPECT_TRUE(o.started);
    EXPECT_EQ(o.found, c.found);
    EXPECT_EQ(o.path, c.path);
    EXPECT_EQ(g_PathSearchRunning.load(), 0);
    EXPECT_EQ(g_PathSearchDone.load(), 0);
  }
}

TEST_F(AStarSearchTest, RequestsOutsideTheGridOrOnAWallAreRefused) {
  ASSERT_EQ(SetRows({"....", ".#..", "...."}), kAStarOk);
  struct Case {
    const char* what;
    Cell start, goal;
  } cases[] = {
      {"goal column at the width", {0, 0}, {4, 0}}, {"goal column below 0", {0, 0}, {-1, 0}},
      {"goal row below 0", {0, 0}, {0, -1}},        {"goal row at the height", {0, 0}, {0, 3}},
      {"start outside", {0, 3}, {1, 0}},            {"goal blocked", {0, 0}, {1, 1}},
      {"start blocked", {1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    Request(c.start, c.goal);
    EXPECT_FALSE(AStarCanStart()) << c.what;
  }
  AStarFreeGrid();
  Request({0, 0}, {1, 0});
  EXPECT_FALSE(AStarCanStart()) << "no grid";
}

// The estimate weighs twice the distance and an open cell is never reached more
// cheaply: here the search heads down along the bottom row towards the goal, meets the
// wall there and climbs round it, ten moves where eight would do.
TEST_F(AStarSearchTest, GreedyRoutesAreKeptLongerThanTheShortest) {
  const std::vector<std::string> rows = {
      "..#...",
      "......",
      ".#.#..",
      "....#.",
  };
  ASSERT_EQ(SetRows(rows), kAStarOk);
  const Cell start{0, 2}, goal{5, 3};
  Outcome o = Search(start, goal);
  ASSERT_TRUE(o.found);
  const std::vector<Cell> route = {{5, 2}, {4, 2}, {4, 1}, {3, 1}, {2, 1}, {2, 2}, {2, 3}, {1, 3}, {0, 3}, {0, 2}};
  EXPECT_EQ(o.path, route);
  EXPECT_EQ(BreadthFirst(rows, start, goal), 8);
}

TEST_F(AStarSearchTest, RandomGridsAgreeWithBreadthFirstSearch) {
  std::mt19937 random(24);
  int longer = 0;
  for (int round = 0; round < 400; ++round) {
    const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 12);
    const unsigned wallPercent = random() % 45;
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& row : rows)
      for (char& c : row)
        if (random() % 100 < wallPercent) c = '#';
    const Cell start{static_cast<int32_t>(random() % w), static_cast<int32_t>(random() % h)};
    const Cell goal{static_cast<int32_t>(random() % w), static_cast<int32_t>(random() % h)};
    rows[start.y][start.x] = '.';
    rows[goal.y][goal.x] = '.';
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(SetRows(rows), kAStarOk);
    Outcome o = Search(start, goal);
    ASSERT_TRUE(o.started);
    int shortest = BreadthFirst(rows, start, goal);
    if (start == goal) {
      // The way out and back through the first open neighbour, when there is one.
      shortest = -1;
      for (Cell s : {Cell{0, -1}, Cell{-1, 0}, Cell{1, 0}, Cell{0, 1}}) {
        Cell n{start.x + s.x, start.y + s.y};
        if (n.x >= 0 && n.y >= 0 && n.x < w && n.y < h && rows[n.y][n.x] == '.') shortest = 2;
      }
    }
    ASSERT_EQ(o.found, shortest >= 0);
    if (!o.found) continue;
    // From the goal's parent back to the start, one open cell a step.
    ASSERT_FALSE(o.path.empty());
    EXPECT_TRUE(Adjacent(o.path.front(), goal));
    EXPECT_EQ(o.path.back(), start);
    for (size_t i = 0; i < o.path.size(); ++i) {
      const Cell c = o.path[i];
      ASSERT_TRUE(c.x >= 0 && c.y >= 0 && c.x < w && c.y < h);
      EXPECT_EQ(rows[c.y][c.x], '.');
      if (i > 0) {
        EXPECT_TRUE(Adjacent(o.path[i - 1], c));
      }
    }
    EXPECT_GE(static_cast<int>(o.path.size()), shortest);
    if (static_cast<int>(o.path.size()) > shortest) ++longer;
  }
  // The weighting shows on random grids too: some routes are not the shortest.
  EXPECT_GT(longer, 0);
}

TEST_F(AStarSearchTest, APathIsHandedOverOnce) {
  ASSERT_EQ(SetRows({"......", "......"}), kAStarOk);
  Request({0, 0}, {5, 1});
  ASSERT_TRUE(AStarCanStart());
  ASSERT_TRUE(AStarStartThread());
  WaitForSearch();
  EXPECT_EQ(g_PathSearchDone.load(), 1);
  const AStarPoint* path = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(AStarGetResult(&path, &length));
  EXPECT_EQ(length, 6);
  EXPECT_EQ(path[length - 1].x, 0);
  EXPECT_FALSE(AStarGetResult(&path, &length));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(g_PathSearchDone.load(), 0);
}

// The harness's fixed clock: the first poll after the start already sees the result.
TEST_F(AStarSearchTest, ThePollWaitsForTheSearchWhenAskedTo) {
  AStarSetWaitForSearch(true);
  ASSERT_EQ(SetRows({"........", "........", "........"}), kAStarOk);
  Request({0, 0}, {7, 2});
  ASSERT_TRUE(AStarCanStart());
  ASSERT_TRUE(AStarStartThread());
  const AStarPoint* path = nullptr;
  int32_t length = 0;
  EXPECT_TRUE(AStarGetResult(&path, &length));
  EXPECT_EQ(length, 9);
}

// Holds the search thread at its tenth step until the main thread has asked it to stop.
std::atomic<bool> g_HeldAtStep{false};
std::atomic<int32_t> g_MostClosed{0};
void HoldAtTenthStep(int32_t closed) {
  g_MostClosed.store(closed);
  if (closed != 10) return;
  g_HeldAtStep.store(true);
  while (!AStarCancelRequested()) std::this_thread::yield();
}

// A long search along a serpentine, held mid-way.
void StartHeldSearch() {
  std::vector<std::string> rows;
  for (int y = 0; y < 20; ++y) rows.push_back(y % 4 == 1 ? "###################." : y % 4 == 3 ? ".###################" : "....................");
  ASSERT_EQ(SetRows(rows), kAStarOk);
  g_HeldAtStep.store(false);
  g_MostClosed.store(0);
  AStarSetStepObserver(HoldAtTenthStep);
  Request({0, 0}, {0, 19});
  ASSERT_TRUE(AStarCanStart());
  ASSERT_TRUE(AStarStartThread());
  while (!g_HeldAtStep.load()) std::this_thread::yield();
}

TEST_F(AStarSearchTest, ACancelledSearchEndsWithoutAPath) {
  StartHeldSearch();
  EXPECT_FALSE(AStarStartThread()) << "a second search while one runs";
  EXPECT_FALSE(AStarCanStart()) << "a reset while one runs";
  AStarCancel();
  EXPECT_EQ(g_PathSearchRunning.load(), 0);
  EXPECT_EQ(g_PathSearchDone.load(), 0);
  EXPECT_EQ(g_MostClosed.load(), 10) << "the search went on after the cancel";
  int32_t length = -1;
  EXPECT_FALSE(AStarGetResult(nullptr, &length));
  EXPECT_EQ(length, 0);
  // The next search on the same grid is not cancelled.
  AStarSetStepObserver(nullptr);
  Outcome o = Search({0, 0}, {5, 0});
  EXPECT_TRUE(o.found);
  EXPECT_EQ(o.path.size(), 5u);
}

TEST_F(AStarSearchTest, ANewGridOrFreeingItStopsTheRunningSearchFirst) {
  StartHeldSearch();
  ASSERT_EQ(SetRows({"...", "..."}), kAStarOk);
  EXPECT_EQ(g_PathSearchRunning.load(), 0);
  EXPECT_EQ(g_PathSearchDone.load(), 0);
  EXPECT_EQ(g_AStarWidth, 3);
  AStarSetStepObserver(nullptr);
  Outcome o = Search({0, 0}, {2, 1});
  EXPECT_TRUE(o.found);

  StartHeldSearch();
  AStarFreeGrid();
  EXPECT_EQ(g_PathSearchRunning.load(), 0);
  EXPECT_EQ(g_AStarGrid, nullptr);
  Request({0, 0}, {1, 0});
  EXPECT_FALSE(AStarCanStart());
}

// The allocator fails from the given call on.
std::atomic<int> g_AllocationsLeft{0};
std::atomic<int> g_AllocationCalls{0};
void* FailingAllocator(size_t bytes) {
  ++g_AllocationCalls;
  return g_AllocationsLeft.fetch_sub(1) > 0 ? std::malloc(bytes) : nullptr;
}

TEST_F(AStarSearchTest, AGridThatCannotBeAllocatedRefusesEverySearch) {
  for (int left = 0; left < 4; ++left) {
    SCOPED_TRACE("allocations that succeed: " + std::to_string(left));
    ASSERT_EQ(SetRows({"....", "...."}), kAStarOk);
    AStarSetAllocator(FailingAllocator);
    g_AllocationsLeft.store(left);
    EXPECT_EQ(SetRows({"......", "......"}), kAStarOutOfMemory);
    AStarSetAllocator(nullptr);
    EXPECT_EQ(g_AStarGrid, nullptr);
    EXPECT_EQ(g_AStarWidth, 0);
    Request({0, 0}, {1, 0});
    EXPECT_FALSE(AStarCanStart());
    EXPECT_EQ(g_PathSearchRunning.load(), 0);
  }
  // A size whose cell count does not fit is refused before anything is allocated.
  AStarSetAllocator(FailingAllocator);
  g_AllocationCalls.store(0);
  AStarCell one;
  EXPECT_EQ(AStarSetGrid(&one, 70000, 70000), kAStarOutOfMemory);
  EXPECT_EQ(AStarSetGrid(&one, 0, 5), kAStarOutOfMemory);
  EXPECT_EQ(AStarSetGrid(&one, 5, -1), kAStarOutOfMemory);
  EXPECT_EQ(g_AllocationCalls.load(), 0);
}

}  // namespace
