// The hand-made map on a generated box room: load, bounds, cells and the explored grid;
// the sphere push-out with face, edge and event contacts; rays and segments.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/message_box.h"
#include "support/texture_fixture.h"
#include "world3d/astar_search.h"
#include "world3d/map_pty.h"
#include "world3d/room_files.h"

namespace {

class RoomMapTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    sys::SetMessageBoxHook([this](const sys::MessageBoxRequest& r) {
      boxes.push_back(r.text + "|" + r.caption);
      return 0;
    });
    textest::WriteBytes("room.x", maptest::RoomX());
  }
  void TearDown() override {
    sys::SetMessageBoxHook({});
    TextureTest::TearDown();
  }
  std::vector<std::string> boxes;
};

void ExpectVec(const m3d::Vec3& got, const m3d::Vec3& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(RoomMapTest, LoadsBoundsCellsAttributesAndTheLayout) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", "ignored.lua"), 0);
  EXPECT_TRUE(boxes.empty());
  ExpectVec(m.minimum, {-5, 0, -5});
  ExpectVec(m.maximum, {5, 4, 5});
  ExpectVec(m.size, {10, 4, 10});
  EXPECT_EQ(m.cellCount[0], 6);
  EXPECT_EQ(m.cellCount[1], 3);
  EXPECT_EQ(m.cellCount[2], 6);
  EXPECT_EQ(m.cellTotal, 108);
  EXPECT_EQ(m.attributes[0], 0);
  EXPECT_EQ(m.attributes[1], 5);
  EXPECT_EQ(m.wallSubset, 0u);
  EXPECT_EQ(m.collisionFaces.size(), 14u);
  int32_t w = 0, h = 0;
  m.GetExploredSize(0, &w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(m.GetLayoutSize()[0], 40);
  // Every face is listed once in every cell its box reaches: the middle of the floor, far
  // from its corners and edge midpoints, still holds it.
  EXPECT_EQ(m.cells[m.CellIndex({1, 0.3f, 1})].count, 4);  // the floor's two and the ramp's two
  for (const CollisionCell& c : m.cells) {
    EXPECT_EQ(c.count, static_cast<int32_t>(c.faces.size()));
    std::vector<int32_t> sorted = c.faces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

// A unit's column must be the one its route is searched in: once the path search has a
// grid, columns and rows are counted in its cells, before that in the layout's.
TEST_F(RoomMapTest, ColumnsAreThePathSearchsOnceItHasAGrid) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", "ignored.lua"), 0);
  EXPECT_EQ(m.WorldXToColumn(0.0f), 20);  // the layout's 40 columns over 10 units
  std::vector<AStarCell> cells(20 * 20);
  ASSERT_EQ(AStarSetGrid(cells.data(), 20, 20), 0);
  EXPECT_EQ(m.WorldXToColumn(0.0f), 10);
  EXPECT_EQ(m.WorldXToColumn(4.99f), 19);
  AStarFreeGrid();
  EXPECT_EQ(m.WorldXToColumn(0.0f), 20);
}

TEST_F(RoomMapTest, AttributeCodesByWholeName) {
  C_MapPty m;
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"atb_kabe.bmp", 0},     {"atb_damage.bmp", 1}, {"atb_event00.bmp", 2}, {"atb_event15.bmp", 17},
      {"atb_event16.bmp", 0},  {"ATB_KABE.bmp", 0},   {"atb_damage.bmp.png", 0}, {"", 0}};
  for (const auto& [name, code] : cases) EXPECT_EQ(m.AttributeCode(name), code) << name;
}

TEST_F(RoomMapTest, CellsAreRangeCheckedOnEveryAxis) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);
  struct Case {
    m3d::Vec3 p;
    int32_t cell;
    std::vector<int32_t> near;
  };
  const std::vector<Case> cases = {
      // Column 0, lower half on every axis: no neighbour on any.
      {{-4.5f, 0.5f, -4.5f}, 0, {0, -1, -1, -1}},
      // Column 1, lower half on x: the x neighbour is column 0; upper half on z.
      {{-2.5f, 0.5f, -3.5f}, 1, {1, 0, -1, 7}},
      // Off the grid on x alone would name a cell of the next depth row.
      {{7.5f, 0.5f, -4.5f}, -1, {-1, -1, -1, -1}},
      {{-4.5f, 7.0f, -4.5f}, -1, {-1, -1, -1, -1}},
      {{0, 0, 1e30f}, -1, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.x);
    EXPECT_EQ(m.CellIndex(c.p), c.cell);
    int32_t near[4];
    const int32_t n = m.CellAndNeighbours(c.p, near);
    EXPECT_EQ(std::vector<int32_t>(near, near + 4), c.near);
    EXPECT_EQ(n, c.cell < 0 ? 0 : 1 + static_cast<int32_t>(std::count_if(c.near.begin() + 1, c.near.end(),
                                                                          [](int32_t v) { return v >= 0; })));
  }
}

TEST_F(RoomMapTest, SpheresArePushedOutOfWallsAndFindEvents) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);
  m.LockCollisionMesh();
  const float edgeDist = std::sqrt(0.18f);
  struct Case {
    const char* what;
    m3d::Vec3 centre;
    int32_t includeEvents;
    bool hit;
    m3d::Vec3 push;
    int32_t event;
  };
  const std::vector<Case> cases = {
      {"0.3 before a wall", {-4.7f, 2, 0}, 1, true, {0.2f, 0, 0}, -1},
      {"behind a wall", {-5.3f, 2, 0}, 1, false, {0, 0, 0}, -1},
      {"resting on the floor's shared diagonal: one push", {1, 0.3f, 1}, 1, true, {0, 0.2f, 0}, -1},
      {"in the corner of two walls", {-4.7f, 2, -4.7f}, 1, true, {0.2f, 0, 0.2f}, -1},
      {"by the ramp's top edge only: sideways", {2.3f, 1.3f, 2}, 1, true, {0.3f * (0.5f / edgeDist - 1), 0, 0}, -1},
      {"before the event face and the wall", {4.6f, 2, -2}, 1, true, {-0.1f, 0, 0}, 3},
      {"the same without events", {4.6f, 2, -2}, 0, true, {-0.1f, 0, 0}, -1},
      {"in the open", {0, 2, 0}, 1, false, {0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m3d::Vec3 push{9, 9, 9};
    int32_t event = 7;
    EXPECT_EQ(m.SphereVsMap(&push, nullptr, c.centre, 0.5f, m.CellIndex(c.centre), &event, c.includeEvents), c.hit);
    ExpectVec(push, c.push, 1e-4f);
    EXPECT_EQ(event, c.event);
  }
  m3d::Vec3 push{9, 9, 9};
  int32_t event = 7;
  EXPECT_FALSE(m.SphereVsMap(&push, nullptr, {0, 2, 0}, 0.5f, -1, &event, 1));
  EXPECT_EQ(event, -1);
  ExpectVec(push, {9, 9, 9});  // left as the caller set it
  EXPECT_FALSE(m.SphereVsMap(&push, nullptr, {0, 2, 0}, 0.5f, m.cellTotal, &event, 1));
  // Every face, no filter: the event face pushes too.
  ASSERT_TRUE(m.SphereVsAllFaces(&push, nullptr, {4.6f, 2, -2}, 0.5f));
  ExpectVec(push, {-0.4f, 0, 0}, 1e-4f);
  m.UnlockCollisionMesh();
}

TEST_F(RoomMapTest, RaysFindTheWallSubsetAndTheGround) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);
  float d = -1;
  struct Ground {
    m3d::Vec3 p;
    bool hit;
  };
  // A unit standing on the floor or the ramp finds it 0.08 below the ray's start.
  for (const Ground& g : {Ground{{0, 0, 0}, true}, {{1, 0.5f, 2}, true}, {{0, -1, 0}, false}}) {
    d = -1;
    EXPECT_EQ(m.RayDown(g.p, 0.08f, 99999.9f, &d), g.hit) << g.p.y;
    if (g.hit) EXPECT_NEAR(d, 0.08f, 1e-5);
  }
  m3d::Vec3 ground;
  ASSERT_TRUE(m.RayDown(m3d::Vec3{1, 2, 2}, 0.08f, 99999.9f, &d, &ground));
  ExpectVec(ground, {1, 0.5f, 2});
  EXPECT_FALSE(m.RayDown(m3d::Vec3{0, 2, 0}, 0.08f, 1.0f, &d));  // the floor lies beyond the maximum
  EXPECT_TRUE(m.RayUp({0, 2, 0}, 0, 99, &d) == false);  // no ceiling
  m3d::Vec3 point;
  // The event face before the +x wall is not of the wall subset.
  ASSERT_TRUE(m.Ray({0, 2, 0}, {2, 0, 0}, 10, &d, &point));
  EXPECT_FLOAT_EQ(d, 5.0f);
  ExpectVec(point, {5, 2, 0});
  EXPECT_FALSE(m.Ray({0, 2, 0}, {1, 0, 0}, 4, &d, &point));
  int32_t count = -1;
  ASSERT_TRUE(m.RayTest({-6, 2, 0.5f}, {1, 0, 0}, 20, &d, &count, 1));
  EXPECT_FLOAT_EQ(d, 1.0f);
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(m.RayTest({-6, 2, 0.5f}, {1, 0, 0}, 20, &d, &count, 0));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(m.RayTest({-6, 2, 0.5f}, {1, 0, 0}, 5, &d, &count, 1));
  EXPECT_EQ(count, 1);
}

TEST_F(RoomMapTest, SegmentsHitTheNearestFaceEitherWay) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);
  m3d::Vec3 point;
  // Through three faces (x = -5, the event face, x = +5): whichever comes last in the
  // model, the one met first along the segment answers.
  ASSERT_TRUE(m.SegmentHit(&point, &m, {-8, 2, -1}, {8, 2, -1}, 0.1f));
  ExpectVec(point, {-4.9f, 2, -1});
  ASSERT_TRUE(m.SegmentHit(&point, &m, {8, 2, -1}, {-8, 2, -1}, 0.1f));
  ExpectVec(point, {4.9f, 2, -1});
  ASSERT_TRUE(m.SegmentHit(&point, &m, {8, 2, 1}, {-8, 2, 1}, 0.1f));
  ExpectVec(point, {4.9f, 2, 1});
  EXPECT_FALSE(m.SegmentHit(&point, &m, {-1, 2, 0}, {1, 2, 0}, 0.1f));
  EXPECT_FALSE(m.SegmentHit(&point, nullptr, {-8, 2, 0}, {8, 2, 0}, 0.1f));
}

TEST_F(RoomMapTest, ExploringMarksACellAndItsNeighboursOnTheMapOnly) {
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);
  EXPECT_FLOAT_EQ(m.GetExploredRatio(), 0.0f);
  m.MarkExplored({0, 0, 0});
  EXPECT_EQ(m.currentExplored, 3 * 5 + 3);
  EXPECT_FLOAT_EQ(m.GetExploredRatio(), 9.0f / 25.0f);
  struct Case {
    m3d::Vec3 p;
    std::vector<int32_t> marked;
  };
  const std::vector<Case> cases = {
      {{-5, 0, -5}, {0, 1, 5, 6}},
      {{-5, 0, 0}, {10, 11, 15, 16, 20, 21}},  // first column: nothing to its left
      {{5.5f, 0, -5}, {}},                     // a column off the map names no cell of the next row
      {{-9.0f, 0, 0}, {}},
      {{0, 0, 9}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.x);
    std::fill(m.explored.begin(), m.explored.end(), 0);
    m.MarkExplored(c.p);
    std::vector<int32_t> marked;
    for (size_t i = 0; i < m.explored.size(); ++i)
      if (m.explored[i]) marked.push_back(static_cast<int32_t>(i));
    EXPECT_EQ(marked, c.marked);
  }
}

TEST_F(RoomMapTest, ModelsThatCannotBeUsedLeaveTheMapEmpty) {
  // 19 materials: one more than the attribute table holds.
  std::vector<maptest::Quad> quads;
  std::vector<std::string> many;
  for (int i = 0; i < 19; ++i) {
    const float x = float(i);
    quads.push_back({{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 0, 0}, i});
    many.push_back(i == 18 ? "atb_event15.bmp" : "atb_kabe.bmp");
  }
  textest::WriteBytes("many.x", maptest::QuadsX(quads, many));
  // 65,536 distinct vertices: one more than 16-bit indices reach.
  std::vector<maptest::Quad> fine;
  for (int i = 0; i < 16384; ++i) {
    const float x = float(i % 128), z = float(i / 128);
    fine.push_back({{x, 0, z}, {x, 0.01f, z + 0.5f}, {x + 0.5f, 0.02f, z + 0.5f}, {x + 0.5f, 0.03f, z}, 0});
  }
  textest::WriteBytes("fine.x", maptest::QuadsX(fine, {"atb_kabe.bmp"}));
  struct Case {
    const char* what;
    const char* mapModel;
    const char* collisionModel;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"no map model", "gone.x", "room.x", "マップモデルのXファイルが見つからない|ERROR"},
      {"no collision model", "room.x", "gone.x", "マップアタリモデルのXファイルが見つからない|ERROR"},
      {"19 collision materials", "room.x", "many.x", "マップアタリモデルのXファイルが見つからない|ERROR"},
      {"65,536 collision vertices", "room.x", "fine.x", "マップアタリモデルのXファイルが見つからない|ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    C_MapPty m;
    ASSERT_EQ(m.Create(0, "room.x", "room.x", ""), 0);  // a map loaded before
    EXPECT_EQ(m.Create(0, c.mapModel, c.collisionModel, ""), -1);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(m.model, nullptr);
    EXPECT_EQ(m.collisionRecord, nullptr);
    EXPECT_TRUE(m.collisionFaces.empty());
    EXPECT_EQ(m.cellTotal, 0);
    m3d::Vec3 push;
    float d;
    EXPECT_FALSE(m.SphereVsMap(&push, nullptr, {}, 0.5f, 0, nullptr, 1));
    EXPECT_FALSE(m.RayDown({0, 0, 0}, 0.08f, 99999.9f, &d));
    m.MarkExplored({});
    EXPECT_FLOAT_EQ(m.GetExploredRatio(), 0.0f);
    m.Draw(0);
  }
}

TEST_F(RoomMapTest, AFlatModelHasNoExtentToScaleColumnsBy) {
  textest::WriteBytes("wall.x", maptest::QuadsX({{{0, 0, -5}, {0, 4, -5}, {0, 4, 5}, {0, 0, 5}, 0}}, {"atb_kabe.bmp"}));
  C_MapPty m;
  ASSERT_EQ(m.Create(0, "wall.x", "wall.x", ""), 0);
  EXPECT_EQ(m.WorldXToColumn(3.0f), 0);
  EXPECT_EQ(m.WorldZToRow(0.0f), 40 - 1 - 20);
  EXPECT_FLOAT_EQ(m.GetExploredRatio(), 0.0f);
  m.MarkExplored({0, 0, 0});
}

}  // namespace
