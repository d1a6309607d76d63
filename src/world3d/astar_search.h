// The grid path search of the battle: a weighted A* over four-connected cells of the
// map's layout grid, run on a thread of its own, one search at a time, its path handed to
// the main thread once through two flags.
//
// The state is process-wide (there is one search grid and one search at a time). The
// main thread owns it while g_PathSearchRunning is 0; from the moment it sets the flag
// until the search thread clears it, only the search thread touches the grid, the lists,
// the path and g_PathRequest. The flags are published with release and read with
// acquire ordering, so a path written by the thread is complete when the main thread
// sees it.
//
// The search is greedy on purpose: the straight-line estimate is weighted by two, an open
// cell's cost is never improved and the goal is taken as soon as it is generated. It
// always finds a path when one exists, but not always the shortest; units on the battle
// map walk these routes, and their movement is tuned to them.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

struct AStarPoint {
  int32_t x, y;
};

// Cell states.
constexpr int32_t kAStarUnvisited = 0;
constexpr int32_t kAStarOpen = 1;
constexpr int32_t kAStarClosed = 2;
constexpr int32_t kAStarBlocked = 3;
constexpr int32_t kAStarGoalReached = 4;

// One per grid cell. The request side fills x, y and state (blocked or unvisited) and
// zeroes the rest.
struct AStarCell {
  int32_t x = 0, y = 0;
  int32_t parentX = 0, parentY = 0;
  float g = 0, h = 0, f = 0;
  int32_t state = kAStarUnvisited;
  uint8_t onPath = 0;
};

// What the search is asked: the first word is not read (the request side writes 0); the
// current cell starts equal to the start.
struct PathRequest {
  int32_t unused = 0;
  int32_t startX = 0, startY = 0;
  int32_t goalX = 0, goalY = 0;
  int32_t currentX = 0, currentY = 0;
};

constexpr int32_t kAStarOk = 0;
constexpr int32_t kAStarOutOfMemory = static_cast<int32_t>(0x8007000Eu);

extern PathRequest g_PathRequest;
extern int32_t g_AStarWidth, g_AStarHeight;
extern float g_AStarFactor;
// (0, 0), then the four straight neighbours the search uses (entries 1 to 4, in this
// order), then the four diagonals.
extern AStarPoint g_AStarNeighbours[9];
extern AStarCell* g_AStarGrid;       // width x height, row-major
extern AStarPoint* g_AStarOpenList;  // every cell ever opened, in the order opened
extern int32_t g_AStarOpenCount;
extern int32_t g_AStarClosedCount;
extern AStarPoint* g_AStarPath;      // from the goal's parent back to the start
extern int32_t g_PathLength;
extern AStarPoint g_AStarGoalReached;
extern std::atomic<uint8_t> g_PathSearchDone;
extern std::atomic<uint8_t> g_PathSearchRunning;

void AStarInitNeighbours();
// Replaces the search grid by a copy of width x height cells. A running search is
// cancelled and its thread joined first. kAStarOutOfMemory when the grid or its lists
// cannot be had (a size that does not fit counts too): the search then has no grid and
// refuses every start until a later call succeeds.
int32_t AStarSetGrid(const AStarCell* cells, int32_t width, int32_t height);
// Checks g_PathRequest against the grid and resets the per-cell state: false for a goal
// or start outside the grid or blocked, without a grid, or while a search runs.
bool AStarCanStart();
// Starts the search thread on g_PathRequest after AStarCanStart said yes: sets the
// running flag, then the thread. False (and nothing started) while a search runs or when
// no thread can be made.
bool AStarStartThread();
// The body of the search thread; tests and benchmarks may run it on their own thread
// after setting the running flag themselves.
void AStarThreadProc();
// The poll of the main thread: whether a search still runs. With the harness's setting
// on, it first waits for the search thread to end.
bool AStarSearchRunning();
// When a finished search left a path: hands it out once (the array stays the search's,
// valid until the next search starts) and returns true; else length 0 and false.
bool AStarGetResult(const AStarPoint** path, int32_t* length);
void AStarReset();
// Cancels a running search and waits for its thread; it ends with no path.
void AStarCancel();
bool AStarCancelRequested();
// Frees the grid and the lists, after cancelling a running search.
void AStarFreeGrid();

// The harness runs on a fixed frame clock: a route must arrive in the same frame on
// every run, so there the poll waits for the thread instead of racing it.
void AStarSetWaitForSearch(bool wait);

// Tests: the allocator of the grid and its lists (null: malloc), and an observer the
// search thread calls before every step with the number of cells closed so far.
using AStarAllocator = void* (*)(size_t bytes);
void AStarSetAllocator(AStarAllocator allocate);
using AStarStepObserver = void (*)(int32_t closedCount);
void AStarSetStepObserver(AStarStepObserver observer);
