// The grid map's queries on a 20 x 20 grid of 1.0 cells: conversions, walls, the free
// neighbour, the sphere push-out on edges and corners, segments and lines of sight.
#include <gtest/gtest.h>

#include <cmath>

#include "world3d/map_simple_pty.h"

namespace {

// 20 x 20 cells of 1.0 (x from -10 to 10, row 0 at z 10), walls at the given cells.
std::unique_ptr<C_MapSimplePty> Grid(const std::vector<std::pair<int, int>>& walls, float cell = 1.0f) {
  auto m = std::make_unique<C_MapSimplePty>();
  MapTextData d;
  d.width = d.height = 20;
  d.cellWidth = d.cellDepth = cell;
  d.hasWalls = true;
  d.walls.assign(400, 0);
  for (auto [c, r] : walls) d.walls[r * 20 + c] = 1;
  m->ApplyMapText(d);
  m->layoutSize[0] = m->layoutSize[1] = 20;
  return m;
}

// The world position of grid point (gx, gz) of a 20 x 20 grid of 1.0 cells.
m3d::Vec3 At(double gx, double gz) { return {float(gx - 10), 0, float(10 - gz)}; }

TEST(GridQueries, ColumnsRowsAndWalls) {
  auto m = Grid({{0, 0}, {5, 7}});
  struct Case {
    float x;
    int32_t column;
  };
  for (const Case& c : {Case{-10.0f, 0}, {9.99f, 19}, {25.0f, 19}, {-40.0f, 0}, {0.5f, 10}})
    EXPECT_EQ(m->WorldXToColumn(c.x), c.column) << c.x;
  for (const Case& c : {Case{10.0f, 0}, {-9.99f, 19}, {-25.0f, 19}, {9.5f, 0}}) EXPECT_EQ(m->WorldZToRow(c.x), c.column) << c.x;
  struct Wall {
    m3d::Vec3 p;
    int32_t value;
  };
  // Truncation reads a position less than a cell off the low side as column or row 0.
  for (const Wall& w : {Wall{{-10.5f, 0, 9.5f}, 1}, {{-11.5f, 0, 9.5f}, -1}, {{-9.5f, 0, 10.5f}, 1}, {{-9.5f, 0, 11.5f}, -1},
                        {{20.0f, 0, 0}, -1}, {{1e30f, 0, 0}, -1}, {{NAN, 0, 0}, -1}, {At(5.5, 7.5), 1}, {At(6.5, 7.5), 0}})
    EXPECT_EQ(m->GetWallAt(w.p), w.value) << w.p.x << "," << w.p.z;
  EXPECT_EQ(m->GetCellWall(-1, 0), 1);
  EXPECT_EQ(m->GetCellWall(20, 0), 1);
  EXPECT_EQ(m->GetCellWall(6, 7), 0);
  m3d::Vec3 centre;
  m->GetCellCentre(&centre, 5, 7);
  EXPECT_FLOAT_EQ(centre.x, -4.5f);
  EXPECT_FLOAT_EQ(centre.z, 2.5f);
  EXPECT_FLOAT_EQ(centre.y, 1.0f);
}

TEST(GridQueries, FreeNeighbourProbesInOrderAndGivesTheStepToItsEdge) {
  // Everything around (5, 5) is wall but (5, 4) and (4, 5): both one cell away, and the
  // one above, tried first, wins.
  std::vector<std::pair<int, int>> walls;
  for (int c = 4; c <= 6; ++c)
    for (int r = 4; r <= 6; ++r)
      if (!(c == 5 && r == 4) && !(c == 4 && r == 5)) walls.push_back({c, r});
  auto m = Grid(walls);
  int32_t column = -1, row = -1;
  float dx = 9, dz = 9;
  ASSERT_EQ(m->FindFreeNeighbour(At(5.5, 5.5), &column, &row, &dx, &dz), 0);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 4);
  EXPECT_FLOAT_EQ(dx, 0.0f);
  EXPECT_FLOAT_EQ(dz, -0.5f);
  // Nearer to the left one, it wins; the step goes to the left edge of the own cell.
  ASSERT_EQ(m->FindFreeNeighbour(At(5.2, 5.9), &column, &row, &dx, &dz), 0);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 5);
  EXPECT_NEAR(dx, -0.2f, 1e-5);
  EXPECT_FLOAT_EQ(dz, 0.0f);
  EXPECT_EQ(m->FindFreeNeighbour(At(5.5, 5.5), nullptr, &row, &dx, &dz), -1);
  EXPECT_EQ(m->FindFreeNeighbour(At(-3, 5), &column, &row, &dx, &dz), -1);
  auto closed = Grid({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  EXPECT_EQ(closed->FindFreeNeighbour(At(0.5, 0.5), &column, &row, &dx, &dz), -1);
}

TEST(GridQueries, SpheresArePushedOffEdgesAndCorners) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> walls;
    m3d::Vec3 centre;
    float radius;
    bool hit;
    m3d::Vec3 push;
  };
  const float d = 0.2f / std::sqrt(2.0f);
  const std::vector<Case> cases = {
      {"0.2 right of a wall's right edge", {{5, 5}}, At(6.2, 5.5), 0.3f, true, {0.1f, 0, 0}},
      {"0.2 above its top edge", {{5, 5}}, At(5.5, 4.8), 0.3f, true, {0, 0, 0.1f}},
      {"clear of the wall", {{5, 5}}, At(6.4, 5.5), 0.3f, false, {0, 0, 0}},
      {"0.2 from the outer corner", {{5, 5}}, At(6 + d, 6 + d), 0.3f, true, {0.1f / std::sqrt(2.0f), 0, -0.1f / std::sqrt(2.0f)}},
      {"in the corner between two wall cells", {{5, 5}, {6, 6}}, At(6.1, 5.9), 0.3f, true, {0.2f, 0, 0.2f}},
      {"along a wall of two cells: one push", {{5, 5}, {6, 5}}, At(6.0, 6.2), 0.3f, true, {0, 0, -0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = Grid(c.walls);
    m3d::Vec3 push{9, 9, 9};
    int32_t event = 7;
    EXPECT_EQ(m->SphereVsMap(&push, nullptr, c.centre, c.radius, 0, &event, 1), c.hit);
    EXPECT_NEAR(push.x, c.push.x, 1e-5);
    EXPECT_NEAR(push.y, c.push.y, 1e-5);
    EXPECT_NEAR(push.z, c.push.z, 1e-5);
    EXPECT_EQ(event, 7);  // the grid never reports events
  }
}

TEST(GridQueries, SegmentsStopAtTheNearestWallAndLinesOfSightSeeAnyWall) {
  auto m = Grid({{5, 5}, {8, 5}});
  m3d::Vec3 point;
  // From the left through both walls: the near face of the near wall, not its far face
  // (which comes first in the order the edges are tried) nor the far wall.
  ASSERT_TRUE(m->SegmentHit(&point, nullptr, {At(1, 5.5).x, 0.7f, At(1, 5.5).z}, At(12, 5.5), 0));
  EXPECT_NEAR(point.x, At(5, 5.5).x, 1e-5);
  EXPECT_NEAR(point.z, At(5, 5.5).z, 1e-5);
  EXPECT_FLOAT_EQ(point.y, 0.7f);
  // And from the right: the far wall's right face comes first.
  ASSERT_TRUE(m->SegmentHit(&point, nullptr, At(12, 5.5), At(1, 5.5), 0));
  EXPECT_NEAR(point.x, At(9, 5.5).x, 1e-5);
  EXPECT_FALSE(m->SegmentHit(&point, nullptr, At(1, 2.5), At(12, 2.5), 0));
  EXPECT_FALSE(m->SegmentHit(&point, nullptr, At(-1e30, 5.5), At(-1e29, 5.5), 0));

  float distance = -1;
  struct Case {
    m3d::Vec3 origin, direction;
    float length;
    bool blocked;
  };
  const Case sight[] = {
      {At(1, 5.5), {1, 0, 0}, 10, true},    // across the wall, 4 away: still 2.0
      {At(1, 5.5), {1, 0, 0}, 3, false},    // stops short of it
      {At(1, 2.5), {1, 0, 0}, 15, false},   // passes above both
      {At(4.97, 4), {0, 0, -1}, 2, true},   // passes 0.03 beside the wall's corner
      {At(4.9, 4), {0, 0, -1}, 2, false},   // 0.1 beside it
  };
  for (const Case& c : sight) {
    distance = -1;
    EXPECT_EQ(m->RayTest(c.origin, c.direction, c.length, &distance, nullptr, 0), c.blocked) << c.length;
    if (c.blocked) EXPECT_FLOAT_EQ(distance, 2.0f);
  }
}

TEST(GridQueries, RayUpUnderTheGroundPlaneReachesIt) {
  auto m = Grid({});
  float distance = 0;
  EXPECT_TRUE(m->RayUp({0, -0.5f, 0}, 0, 100, &distance));
  EXPECT_FLOAT_EQ(distance, 0.5f);
  EXPECT_FALSE(m->RayUp({0, 0.5f, 0}, 0, 100, &distance));
  m3d::Vec3 push;
  EXPECT_FALSE(m->SphereVsAllFaces(&push, nullptr, {}, 1));
  EXPECT_FALSE(m->SphereVsObject(&push, nullptr, {}, 1));
}

TEST(GridQueries, AnEmptyGridAnswersEverythingSafely) {
  C_MapSimplePty m;
  m3d::Vec3 push, point;
  float distance = 0;
  int32_t column, row;
  EXPECT_EQ(m.GetWallAt({}), -1);
  EXPECT_EQ(m.WorldXToColumn(3), 0);
  EXPECT_FALSE(m.SphereVsMap(&push, nullptr, {}, 0.5f, 0, nullptr, 0));
  EXPECT_FALSE(m.SegmentHit(&point, nullptr, {-5, 0, 0}, {5, 0, 0}, 0));
  EXPECT_FALSE(m.RayTest({-5, 0, 0}, {1, 0, 0}, 10, &distance, nullptr, 0));
  EXPECT_EQ(m.FindFreeNeighbour({}, &column, &row, nullptr, nullptr), -1);
  EXPECT_FALSE(m.PlaceObjectFor(0, 0));
}

}  // namespace
