#include "world3d/astar_search.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

PathRequest g_PathRequest;
int32_t g_AStarWidth = 0, g_AStarHeight = 0;
float g_AStarFactor = 1.0f;
AStarPoint g_AStarNeighbours[9];
AStarCell* g_AStarGrid = nullptr;
AStarPoint* g_AStarOpenList = nullptr;
int32_t g_AStarOpenCount = 0;
int32_t g_AStarClosedCount = 0;
AStarPoint* g_AStarPath = nullptr;
int32_t g_PathLength = 0;
AStarPoint g_AStarGoalReached = {0, 0};
std::atomic<uint8_t> g_PathSearchDone{0};
std::atomic<uint8_t> g_PathSearchRunning{0};

namespace {

std::atomic<bool> g_Cancel{false};
// Beside the open list, the f of each entry while its cell is open and +inf once it is
// closed: the choice of the next cell scans every entry each step, and a packed row of
// floats keeps that scan in the cache where the cells themselves would not fit. An open
// cell's f never changes (it is never reached more cheaply), and it leaves the open
// state only by being chosen, so the row always says what the cells say.
float* g_OpenF = nullptr;
constexpr float kClosedF = std::numeric_limits<float>::infinity();
bool g_WaitForSearch = false;
AStarAllocator g_Allocate = nullptr;
std::atomic<AStarStepObserver> g_StepObserver{nullptr};

// The search thread. A thread still joinable when the program ends would abort it, so
// the holder cancels and joins whatever still runs then.
struct SearchThread {
  std::thread thread;
  ~SearchThread() {
    g_Cancel.store(true, std::memory_order_release);
    if (thread.joinable()) thread.join();
  }
} g_Thread;

// Joins the search thread; the caller has made sure it ends (it finished, or it was
// cancelled).
void JoinThread() {
  if (g_Thread.thread.joinable()) g_Thread.thread.join();
}

void* Allocate(size_t bytes) { return g_Allocate ? g_Allocate(bytes) : std::malloc(bytes); }

void FreeArrays() {
  std::free(g_AStarGrid);
  std::free(g_AStarOpenList);
  std::free(g_AStarPath);
  std::free(g_OpenF);
  g_OpenF = nullptr;
  g_AStarGrid = nullptr;
  g_AStarOpenList = nullptr;
  g_AStarPath = nullptr;
  g_AStarWidth = g_AStarHeight = 0;
  g_AStarOpenCount = g_AStarClosedCount = g_PathLength = 0;
  g_PathSearchDone.store(0, std::memory_order_release);
}

bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < g_AStarWidth && y < g_AStarHeight; }
AStarCell& CellAt(int32_t x, int32_t y) { return g_AStarGrid[static_cast<size_t>(y) * g_AStarWidth + x]; }

// One cell expanded a step; true when the goal was generated.
bool Search(const PathRequest& request) {
  const int32_t goalX = request.goalX, goalY = request.goalY;
  int32_t curX = request.currentX, curY = request.currentY;
  const int32_t capacity = g_AStarWidth * g_AStarHeight;
  int32_t firstOpen = 0;
  for (;;) {
    if (g_Cancel.load(std::memory_order_acquire)) return false;
    if (AStarStepObserver observe = g_StepObserver.load(std::memory_order_acquire)) observe(g_AStarClosedCount);
    AStarCell& cur = CellAt(curX, curY);
    if (cur.state != kAStarClosed) {
      cur.state = kAStarClosed;
      ++g_AStarClosedCount;
    }
    for (int k = 1; k <= 4; ++k) {
      const int32_t dx = g_AStarNeighbours[k].x, dy = g_AStarNeighbours[k].y;
      const int32_t nx = curX + dx, ny = curY + dy;
      if (!Inside(nx, ny)) continue;
      AStarCell& n = CellAt(nx, ny);
      if (nx == goalX && ny == goalY) {
        n.parentX = curX;
        n.parentY = curY;
        n.state = kAStarGoalReached;
        g_AStarGoalReached = {nx, ny};
        return true;
      }
      if (n.state != kAStarUnvisited) continue;  // an open cell's cost is never improved
      const float ex = static_cast<float>(goalX - nx), ey = static_cast<float>(goalY - ny);
      n.h = std::sqrt(ex * ex + ey * ey) * g_AStarFactor * 2.0f;
      n.g = cur.g + std::sqrt(static_cast<float>(dx * dx + dy * dy));
      n.f = n.g + n.h;
      n.state = kAStarOpen;
      n.parentX = curX;
      n.parentY = curY;
      // Every cell is opened at most once, so the list never runs past the grid.
      if (g_AStarOpenCount < capacity) {
        g_OpenF[g_AStarOpenCount] = n.f;
        g_AStarOpenList[g_AStarOpenCount++] = {nx, ny};
      }
    }
    if (g_AStarOpenCount == 0) return false;
    // On equal f the entry opened earlier wins.
    // Entries before the first one still open are all closed and cannot win; most of
    // the list lies there once a search has gone some way.
    const float* openF = g_OpenF;
    const int32_t count = g_AStarOpenCount;
    while (firstOpen < count && openF[firstOpen] == kClosedF) ++firstOpen;
    float best = 999999.0f;
    int32_t bestIndex = -1;
    for (int32_t i = firstOpen; i < count; ++i) {
      if (openF[i] < best) {
        best = openF[i];
        bestIndex = i;
      }
    }
    if (bestIndex < 0) return false;
    g_OpenF[bestIndex] = kClosedF;  // closed at the next step
    curX = g_AStarOpenList[bestIndex].x;
    curY = g_AStarOpenList[bestIndex].y;
  }
}

// The path from the goal's parent back to the start. False when the parents do not lead
// to the start within the path's capacity (they always do on a grid the search built).
bool BuildPath(const PathRequest& request) {
  const int32_t capacity = g_AStarWidth * g_AStarHeight;
  g_PathLength = 0;
  int32_t x = g_AStarGoalReached.x, y = g_AStarGoalReached.y;
  while (g_PathLength < capacity) {
    AStarCell& c = CellAt(x, y);
    c.onPath = 1;
    x = c.parentX;
    y = c.parentY;
    if (!Inside(x, y)) return false;
    g_AStarPath[g_PathLength++] = {x, y};
    if (x == request.startX && y == request.startY) return true;
  }
  return false;
}

}  // namespace

void AStarInitNeighbours() {
  static constexpr AStarPoint kNeighbours[9] = {{0, 0},  {0, -1}, {-1, 0}, {1, 0}, {0, 1},
                                                {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  std::memcpy(g_AStarNeighbours, kNeighbours, sizeof kNeighbours);
}

int32_t AStarSetGrid(const AStarCell* cells, int32_t width, int32_t height) {
  AStarCancel();
  AStarInitNeighbours();
  g_AStarFactor = 1.0f;
  FreeArrays();
  // The lists hold width x height pairs, counted in int32: a size beyond that cannot be
  // searched and is refused like one that cannot be allocated.
  if (!cells || width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() / height)
    return kAStarOutOfMemory;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* grid = static_cast<AStarCell*>(Allocate(count * sizeof(AStarCell)));
  auto* open = static_cast<AStarPoint*>(Allocate(count * sizeof(AStarPoint)));
  auto* path = static_cast<AStarPoint*>(Allocate(count * sizeof(AStarPoint)));
  auto* openF = static_cast<float*>(Allocate(count * sizeof(float)));
  if (!grid || !open || !path || !openF) {
    // Nothing is kept of a grid that is not whole: a search must never run on it.
    std::free(grid);
    std::free(open);
    std::free(path);
    std::free(openF);
    return kAStarOutOfMemory;
  }
  std::memcpy(grid, cells, count * sizeof(AStarCell));
  std::memset(open, 0, count * sizeof(AStarPoint));
  std::memset(path, 0, count * sizeof(AStarPoint));
  g_AStarGrid = grid;
  g_AStarOpenList = open;
  g_AStarPath = path;
  g_OpenF = openF;
  g_AStarWidth = width;
  g_AStarHeight = height;
  return kAStarOk;
}

void AStarReset() {
  if (!g_AStarGrid) return;
  const size_t count = static_cast<size_t>(g_AStarWidth) * g_AStarHeight;
  for (size_t i = 0; i < count; ++i) {
    AStarCell& c = g_AStarGrid[i];
    c.g = c.h = c.f = 0;
    c.parentX = c.parentY = 0;
    c.onPath = 0;
    if (c.state != kAStarBlocked) c.state = kAStarUnvisited;
  }
  g_AStarOpenCount = g_AStarClosedCount = g_PathLength = 0;
  std::memset(g_AStarPath, 0, count * sizeof(AStarPoint));
}

bool AStarCanStart() {
  if (g_PathSearchRunning.load(std::memory_order_acquire) || !g_AStarGrid) return false;
  const PathRequest& r = g_PathRequest;
  if (!Inside(r.goalX, r.goalY) || !Inside(r.startX, r.startY) || !Inside(r.currentX, r.currentY)) return false;
  if (CellAt(r.goalX, r.goalY).state == kAStarBlocked || CellAt(r.startX, r.startY).state == kAStarBlocked)
    return false;
  AStarReset();
  return true;
}

void AStarThreadProc() {
  const PathRequest request = g_PathRequest;
  if (g_AStarGrid && Search(request) && BuildPath(request)) {
    g_PathSearchDone.store(1, std::memory_order_release);
  } else {
    AStarReset();
    g_PathSearchDone.store(0, std::memory_order_release);
  }
  // The last thing the thread does: from here on the main thread owns the state again.
  g_PathSearchRunning.store(0, std::memory_order_release);
}

bool AStarStartThread() {
  if (g_PathSearchRunning.load(std::memory_order_acquire)) return false;
  JoinThread();  // the last search has ended; its thread is only collected
  g_Cancel.store(false, std::memory_order_release);
  g_PathSearchDone.store(0, std::memory_order_release);
  g_PathSearchRunning.store(1, std::memory_order_release);
  try {
    g_Thread.thread = std::thread(AStarThreadProc);
  } catch (const std::system_error&) {
    g_PathSearchRunning.store(0, std::memory_order_release);
    return false;
  }
  return true;
}

bool AStarSearchRunning() {
  if (g_WaitForSearch) JoinThread();
  const bool running = g_PathSearchRunning.load(std::memory_order_acquire) != 0;
  if (!running) JoinThread();
  return running;
}

bool AStarGetResult(const AStarPoint** path, int32_t* length) {
  if (!AStarSearchRunning() && g_PathSearchDone.load(std::memory_order_acquire) && g_PathLength > 0) {
    g_PathSearchDone.store(0, std::memory_order_release);
    if (path) *path = g_AStarPath;
    if (length) *length = g_PathLength;
    return true;
  }
  if (length) *length = 0;
  return false;
}

void AStarCancel() {
  g_Cancel.store(true, std::memory_order_release);
  JoinThread();
  g_Cancel.store(false, std::memory_order_release);
}

bool AStarCancelRequested() { return g_Cancel.load(std::memory_order_acquire); }

void AStarFreeGrid() {
  AStarCancel();
  FreeArrays();
}

void AStarSetWaitForSearch(bool wait) { g_WaitForSearch = wait; }
void AStarSetAllocator(AStarAllocator allocate) { g_Allocate = allocate; }
void AStarSetStepObserver(AStarStepObserver observer) { g_StepObserver.store(observer, std::memory_order_release); }
