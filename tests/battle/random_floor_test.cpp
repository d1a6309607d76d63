// The rules of a random floor: the floor number's enemies, groups, kinds and levels, the
// draws of the sector order and the spawn intervals, the sectors' centre cells, the ring
// order of the free-cell search and its answer on a grid without a free cell, and the
// action period's single-precision rounding.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "battle/random_floor.h"
#include "core/random_source.h"

namespace {

// Replays the given draws; 0 once they are used up.
class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<int> draws) : draws_(draws.begin(), draws.end()) {
    SetRandomSource([this] {
      if (draws_.empty()) return 0;
      const int r = draws_.front();
      draws_.pop_front();
      return r;
    });
  }
  ~ScriptedDraws() { SetRandomSource({}); }
  size_t Left() const { return draws_.size(); }

 private:
  std::deque<int> draws_;
};

TEST(RandomFloorPlan, FloorNumbers) {
  struct Case {
    int32_t floor;
    int32_t groups;
    std::vector<int32_t> counts;
    int32_t kinds;  // 1000 onwards
    bool extra1027;
    int32_t levelLow;
  } cases[] = {
      {0, 3, {6, 6, 8}, 3, false, 1},
      {25, 3, {15, 15, 15}, 9, false, 12},
      {26, 4, {11, 11, 11, 13}, 9, false, 13},
      {30, 4, {12, 12, 12, 14}, 12, false, 15},
      {50, 4, {17, 17, 17, 19}, 18, false, 25},
      {51, 5, {14, 14, 14, 14, 15}, 18, false, 25},
      {75, 5, {19, 19, 19, 19, 19}, 24, false, 37},
      {76, 6, {16, 16, 16, 16, 16, 16}, 24, false, 38},
      {89, 6, {18, 18, 18, 18, 18, 19}, 27, false, 44},
      {90, 6, {18, 18, 18, 18, 18, 20}, 30, true, 45},
  };
  for (const Case& c : cases) {
    const RandomFloorPlan p = PlanRandomFloor(c.floor);
    const std::string what = "floor " + std::to_string(c.floor);
    EXPECT_EQ(p.defeatTarget, c.floor + 20) << what;
    EXPECT_EQ(p.mapExp, 5 * c.floor + 5) << what;
    ASSERT_EQ(p.groups, int32_t(c.counts.size())) << what;
    int32_t total = 0;
    for (int32_t g = 0; g < p.groups; ++g) {
      EXPECT_EQ(p.groupCounts[g], c.counts[g]) << what << " group " << g;
      total += p.groupCounts[g];
    }
    EXPECT_EQ(total, p.defeatTarget) << what << ": the groups hold the whole target";
    ASSERT_EQ(p.kinds.size(), size_t(c.kinds + (c.extra1027 ? 1 : 0))) << what;
    EXPECT_EQ(p.kinds.front(), 1000) << what;
    EXPECT_EQ(p.kinds[c.kinds - 1], 1000 + c.kinds - 1) << what;
    if (c.extra1027) EXPECT_EQ(p.kinds.back(), 1027) << what;
    EXPECT_EQ(p.levelLow, c.levelLow) << what;
    EXPECT_EQ(p.levelHigh, c.floor) << what;
  }
}

// Negative floors follow the formulas; the kind list cannot get a negative length, and a
// floor number out of all reason is held where the sums cannot overflow.
TEST(RandomFloorPlan, FloorNumbersOutOfRange) {
  const RandomFloorPlan low = PlanRandomFloor(-35);
  EXPECT_EQ(low.defeatTarget, -15);
  EXPECT_EQ(low.groups, 3);
  EXPECT_EQ(low.groupCounts[0] + low.groupCounts[1] + low.groupCounts[2], -15);
  EXPECT_TRUE(low.kinds.empty());
  EXPECT_EQ(low.levelLow, 1);
  EXPECT_EQ(RandomFloorNumber(30.9), 30);
  EXPECT_EQ(RandomFloorNumber(-0.9), 0);
  EXPECT_EQ(RandomFloorNumber(1e300), RandomFloorNumber(2e300));
  EXPECT_LT(PlanRandomFloor(RandomFloorNumber(1e300)).kinds.size(), size_t(4000));
  EXPECT_EQ(RandomFloorNumber(0.0 / 0.0), 0);
}

TEST(RandomFloorDraws, SectorOrderAndIntervals) {
  {
    // trunc(r / 32768 x n): 32767 takes the last remaining entry every time, 0 the first.
    ScriptedDraws d({32767, 0, 0, 16384, 0, 0, 0, 0, 0});
    int32_t order[kSectorCount];
    DrawSectorOrder(order);
    // 8 taken from 0..8; 0 taken, 7 moves to its place: 7 1 2 3 4 5 6; 7 taken, 6 moves in:
    // 6 1 2 3 4 5; n = 6, 16384 takes index 3 (3), 5 moves in: 6 1 2 5 4; then the first
    // each time, the last entry moving in: 6, 4, 5, 2, 1.
    const int32_t expected[kSectorCount] = {8, 0, 7, 3, 6, 4, 5, 2, 1};
    for (int32_t i = 0; i < kSectorCount; ++i) EXPECT_EQ(order[i], expected[i]) << i;
    EXPECT_EQ(d.Left(), 0u) << "one draw a sector, the last one too";
  }
  ScriptedDraws d({0, 32767, 16384});
  EXPECT_EQ(DrawSpawnInterval(), 3000);
  EXPECT_EQ(DrawSpawnInterval(), 4900);
  EXPECT_EQ(DrawSpawnInterval(), 4000);
}

TEST(RandomFloorSectors, CentreCellsAndFormations) {
  const std::pair<int32_t, int32_t> centres[kSectorCount] = {{3, 3},  {10, 3},  {17, 3},  {3, 10}, {17, 10},
                                                             {3, 17}, {10, 17}, {17, 17}, {10, 10}};
  for (int32_t s = 0; s < kSectorCount; ++s) {
    int32_t c = -1, r = -1;
    SectorCentreCell(22, 21, s, &c, &r);  // blocks of 7 x 7
    EXPECT_EQ(c, centres[s].first) << s;
    EXPECT_EQ(r, centres[s].second) << s;
  }
  // The middle sector turns its two rear members outwards; the edge sectors face all
  // three the same way.
  const FormationPlace* middle = PartyFormation(8);
  EXPECT_FLOAT_EQ(middle[0].angle, 0.0f);
  EXPECT_FLOAT_EQ(middle[1].angle, 4.712388f);
  EXPECT_FLOAT_EQ(middle[2].angle, 1.570796f);
  const FormationPlace* right = PartyFormation(4);
  EXPECT_EQ(right[0].dc, -1);
  EXPECT_EQ(right[2].dr, 1);
  EXPECT_FLOAT_EQ(right[1].angle, 4.712388f);
}

// A grid from rows of text, '#' a wall; records every probe.
struct Grid {
  std::vector<std::string> rows;
  mutable std::vector<std::pair<int32_t, int32_t>> probes;
  int32_t Width() const { return rows.empty() ? 0 : int32_t(rows[0].size()); }
  int32_t Height() const { return int32_t(rows.size()); }
  CellWallFn Wall() const {
    return [this](int32_t c, int32_t r) {
      probes.push_back({c, r});
      return rows[size_t(r)][size_t(c)] == '#' ? 1 : 0;
    };
  }
};

TEST(FindFreeCell, RingOrder) {
  // Round (2, 2) of a 5 x 5 grid of walls, ring 1: above from the middle outwards, below,
  // left from the middle outwards, right (corners are probed again).
  Grid walls{{"#####", "#####", "#####", "#####", "#####"}};
  int32_t c = 2, r = 2;
  EXPECT_FALSE(FindFreeCellOn(5, 5, walls.Wall(), &c, &r));
  const std::vector<std::pair<int32_t, int32_t>> ring1 = {{2, 2}, {2, 1}, {1, 1}, {3, 1}, {2, 3}, {1, 3}, {3, 3},
                                                          {1, 2}, {1, 1}, {1, 3}, {3, 2}, {3, 1}, {3, 3}};
  ASSERT_GE(walls.probes.size(), ring1.size());
  for (size_t i = 0; i < ring1.size(); ++i) EXPECT_EQ(walls.probes[i], ring1[i]) << "probe " << i;
  // Ring 2 begins above the middle, two rows up.
  EXPECT_EQ(walls.probes[ring1.size()], std::make_pair(2, 0));
  // No free cell anywhere: none is reported and the cell is left as it was.
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);

  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int32_t c, r;
    bool found;
    int32_t fc, fr;
  } cases[] = {
      {"a free start cell is the answer", {"...", "...", "..."}, 1, 1, true, 1, 1},
      {"above comes before below", {".#.", "###", "..."}, 1, 1, true, 0, 0},
      {"left before right", {"###", ".#.", "###"}, 1, 1, true, 0, 1},
      {"below before left (above is off the grid)", {".##", "#.#", "###"}, 1, 0, true, 1, 1},
      {"a start off the grid starts from the clamped corner", {"....", "....", "...."}, -5, 999, true, 0, 2},
      {"the clamped corner's nearest free cell", {"...#", "....", "##.."}, -5, 999, true, 0, 1},
      {"a free cell beyond the short side's rings is still found", {"#####.", "######"}, 0, 0, true, 5, 0},
      {"a grid of one wall cell has none", {"#"}, 0, 0, false, 0, 0},
      {"a grid of one free cell", {"."}, 3, -2, true, 0, 0},
  };
  for (const Case& k : cases) {
    Grid g{k.rows};
    int32_t fc = k.c, fr = k.r;
    EXPECT_EQ(FindFreeCellOn(g.Width(), g.Height(), g.Wall(), &fc, &fr), k.found) << k.what;
    if (!k.found) continue;
    EXPECT_EQ(fc, k.fc) << k.what;
    EXPECT_EQ(fr, k.fr) << k.what;
  }
  int32_t ec = 1, er = 1;
  EXPECT_FALSE(FindFreeCellOn(0, 0, [](int32_t, int32_t) { return 0; }, &ec, &er)) << "an empty grid";
}

TEST(ActionPeriod, SinglePrecisionFeel) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 2000}, {100, 1000}, {37, 1630}, {5, 1951},
                                               {50, 1500}, {199, 10},  {200, 1},  {1000000, 1}};
  for (const auto& [feel, period] : cases) EXPECT_EQ(ActionPeriodFor(feel), period) << "feel " << feel;
  EXPECT_GT(ActionPeriodFor(-50), 2000);
}

}  // namespace
