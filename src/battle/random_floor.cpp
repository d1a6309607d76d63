#include "battle/random_floor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/random_source.h"

namespace {

// Far beyond any floor a game reaches, and small enough that F + 20, 5F + 5 and the kind
// list stay small.
constexpr int32_t kFloorBound = 10000;

// Column and row blocks of the sectors: the eight round the edge first, the middle last.
constexpr int32_t kSectorBlocks[kSectorCount][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1},
                                                    {0, 2}, {1, 2}, {2, 2}, {1, 1}};

constexpr FormationPlace kFormations[kSectorCount][3] = {
    {{0, 1, 2.356194f}, {-1, -1, 2.356194f}, {1, -1, 2.356194f}},
    {{0, 1, 3.141592f}, {-1, -1, 3.141592f}, {1, -1, 3.141592f}},
    {{0, 1, 3.926990f}, {-1, -1, 3.926990f}, {1, -1, 3.926990f}},
    {{1, 0, 1.570796f}, {-1, -1, 1.570796f}, {-1, 1, 1.570796f}},
    {{-1, 0, 4.712388f}, {1, -1, 4.712388f}, {1, 1, 4.712388f}},
    {{0, -1, 0.785398f}, {-1, 1, 0.785398f}, {1, 1, 0.785398f}},
    {{0, -1, 0.0f}, {-1, 1, 0.0f}, {1, 1, 0.0f}},
    {{0, -1, 5.497786f}, {-1, 1, 5.497786f}, {1, 1, 5.497786f}},
    {{0, -1, 0.0f}, {-1, 1, 4.712388f}, {1, 1, 1.570796f}},
};

}  // namespace

int32_t RandomFloorNumber(double value) {
  if (!(std::fabs(value) < double(kFloorBound))) return value > 0 ? kFloorBound : value < 0 ? -kFloorBound : 0;
  return static_cast<int32_t>(value);
}

RandomFloorPlan PlanRandomFloor(int32_t floor) {
  floor = std::clamp(floor, -kFloorBound, kFloorBound);
  RandomFloorPlan p;
  p.floor = floor;
  p.defeatTarget = floor + 20;
  p.mapExp = 5 * floor + 5;
  p.groups = floor <= 25 ? 3 : floor <= 50 ? 4 : floor <= 75 ? 5 : 6;
  const int32_t share = p.defeatTarget / p.groups;
  for (int32_t g = 0; g < p.groups - 1; ++g) p.groupCounts[g] = share;
  // The last group takes what the integer division left over.
  p.groupCounts[p.groups - 1] = p.defeatTarget - (p.groups - 1) * share;
  const int32_t kindCount = std::max(0, 3 * (floor / 10 + 1));
  for (int32_t k = 0; k < kindCount; ++k) p.kinds.push_back(1000 + k);
  if (floor >= 90) p.kinds.push_back(1027);
  p.levelLow = std::max(1, floor / 2);
  p.levelHigh = floor;
  return p;
}

int32_t DrawSpawnInterval() { return (30 + RandInt(20)) * 100; }

void DrawSectorOrder(int32_t order[kSectorCount]) {
  int32_t left[kSectorCount];
  for (int32_t i = 0; i < kSectorCount; ++i) left[i] = i;
  for (int32_t n = kSectorCount, i = 0; n > 0; --n, ++i) {
    const int32_t k = RandInt(n);
    order[i] = left[k];
    left[k] = left[n - 1];
  }
}

void SectorCentreCell(int32_t width, int32_t height, int32_t sector, int32_t* column, int32_t* row) {
  if (sector < 0 || sector >= kSectorCount) sector = kSectorCount - 1;
  const int32_t w3 = width / 3, h3 = height / 3;
  *column = kSectorBlocks[sector][0] * w3 + w3 / 2;
  *row = kSectorBlocks[sector][1] * h3 + h3 / 2;
}

const FormationPlace* PartyFormation(int32_t sector) {
  return kFormations[sector >= 0 && sector < kSectorCount ? sector : 0];
}

bool FindFreeCellOn(int32_t width, int32_t height, const CellWallFn& wall, int32_t* column, int32_t* row) {
  if (width < 1 || height < 1) return false;
  const int32_t c = std::clamp(*column, 0, width - 1);
  const int32_t r = std::clamp(*row, 0, height - 1);
  auto free = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    if (wall(x, y) != 0) return false;
    *column = x;
    *row = y;
    return true;
  };
  if (free(c, r)) return true;
  // The rings reach every cell of the grid from any start cell: a free cell anywhere is
  // found, and only a grid without one gives none.
  const int32_t rings = std::max(width, height);
  for (int32_t i = 1; i < rings; ++i) {
    if (free(c, r - i)) return true;
    for (int32_t j = 1; j <= i; ++j)
      if (free(c - j, r - i) || free(c + j, r - i)) return true;
    if (free(c, r + i)) return true;
    for (int32_t j = 1; j <= i; ++j)
      if (free(c - j, r + i) || free(c + j, r + i)) return true;
    if (free(c - i, r)) return true;
    for (int32_t j = 1; j <= i; ++j)
      if (free(c - i, r - j) || free(c - i, r + j)) return true;
    if (free(c + i, r)) return true;
    for (int32_t j = 1; j <= i; ++j)
      if (free(c + i, r - j) || free(c + i, r + j)) return true;
  }
  return false;
}

int32_t ActionPeriodFor(int32_t averageFeel) {
  // Single-precision products, as the feel has always been scaled: an average of 5 gives
  // 49.999996, so 1951 ms.
  const float scaled = static_cast<float>(averageFeel) * 0.01f;
  const float ms = scaled * 1000.0f;
  const int64_t period = 2000 - static_cast<int64_t>(std::trunc(double(ms)));
  return static_cast<int32_t>(std::clamp<int64_t>(period, 1, INT32_MAX));
}
