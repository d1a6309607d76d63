// The battle's pools and handles, its spawns, and the hand-over of path search results to
// the unit each search was started for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../chara3d/unit_fixture.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "world3d/astar_search.h"
#include "world3d/map_pty.h"

namespace {

class BattlePoolsTest : public unittest::UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->CreatePools();
  }
  void TearDown() override {
    AStarSetWaitForSearch(false);
    AStarSetAllocator(nullptr);
    battle.reset();
    AStarFreeGrid();
    UnitModelTest::TearDown();
  }
  CharaHandle Enemy(float x = 0) { return battle->SetEnemy({x, 0, 0}, 1000, 0, 1); }
  // Takes a unit off the field as the end of a frame does.
  void Remove(CharaHandle h) {
    C_BaseChara* u = battle->GetCharaByHandle(h);
    ASSERT_NE(u, nullptr);
    battle->removalQueue.push_back(u);
    battle->RemoveQueuedUnits();
  }

 public:
  std::unique_ptr<C_SceneGame_Dummy> battle;
};

TEST_F(BattlePoolsTest, AHandleStopsResolvingOnceItsSlotHoldsAnotherUnit) {
  const CharaHandle first = Enemy();
  ASSERT_NE(first, -1);
  EXPECT_EQ(first & 0xFFFF, 2 << 8) << "enemy slot 0";
  EXPECT_EQ(static_cast<uint32_t>(first) >> 16, 1u) << "the first spawn into a slot counts 1";
  C_BaseChara* u = battle->GetCharaByHandle(first);
  ASSERT_NE(u, nullptr);
  Remove(first);
  EXPECT_EQ(battle->GetCharaByHandle(first), u) << "the slot is free, but not yet reused";
  const CharaHandle second = Enemy();
  EXPECT_EQ(second & 0xFFFF, first & 0xFFFF) << "the same slot";
  EXPECT_EQ(battle->GetCharaByHandle(first), nullptr);
  EXPECT_EQ(battle->GetCharaByHandle(second), u);
}

TEST_F(BattlePoolsTest, TheReuseCountWrapsAfter65536Spawns) {
  // The slot has had 65,535 spawns: the next one wraps the count to where it started.
  C_EnemyPty& slot = battle->enemyPool[0];
  const CharaHandle initial = slot.handle;
  slot.handle = initial | static_cast<CharaHandle>(0xFFFFu << 16);
  const CharaHandle wrapped = Enemy();
  EXPECT_EQ(wrapped, initial);
  EXPECT_EQ(battle->GetCharaByHandle(wrapped), &slot);
  Remove(wrapped);
  EXPECT_EQ(static_cast<uint32_t>(Enemy()) >> 16, 1u);
}

TEST_F(BattlePoolsTest, HandlesReachOnlyTheSlotsScriptsPlaceInto) {
  struct Case {
    int32_t poolKind, slot;
    bool reached;
  };
  const Case cases[] = {
      {0, 0, true},  {0, 3, true},   {0, 4, false}, {0, 11, false},  // party slots 4..11 are never handed out
      {1, 9, true},  {1, 10, false},                                 // guests
      {2, 49, true}, {2, 50, false},                                 // enemies
      {3, 49, true}, {3, 50, false},                                 // objects
      {4, 0, false}, {15, 0, false},                                 // no such pool
  };
  for (const Case& c : cases) {
    const CharaHandle h = c.slot | c.poolKind << 8;
    C_BaseChara* u = battle->GetCharaByHandle(h);
    EXPECT_EQ(u != nullptr, c.reached) << "pool " << c.poolKind << " slot " << c.slot;
    if (u) {
      EXPECT_EQ(u->handle, h);
    }
  }
  EXPECT_EQ(battle->GetCharaByHandle(-1), nullptr);
}

TEST_F(BattlePoolsTest, TheEnemyQuotaRefusesOnlyWhenItIsOneOrMore) {
  struct Case {
    int32_t quota, spawned;
  };
  const Case cases[] = {{3, 3}, {1, 1}, {0, 5}, {-1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quota);
    battle->ClearMapObjects();
    battle->spawnedCount = 0;
    battle->enemyQuota = c.quota;
    int placed = 0;
    for (int i = 0; i < 5; ++i) placed += Enemy(static_cast<float>(i) * 3) != -1;
    EXPECT_EQ(placed, c.spawned);
    EXPECT_EQ(battle->spawnedCount, c.spawned);
    EXPECT_EQ(static_cast<int>(battle->enemies.size()), c.spawned) << "a refused spawn changes nothing";
  }
}

TEST_F(BattlePoolsTest, AFullPoolRefusesAndAlliesFillOnlyTheFirstFourSlots) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(battle->SetAlly({float(i) * 3, 0, 0}, -1, 0) & 0xFF, i);
  EXPECT_EQ(battle->SetAlly({0, 0, 9}, -1, 0), -1);
  EXPECT_EQ(battle->allies.size(), 4u);
  EXPECT_EQ(battle->partyPool[4].inUse, 0);
  EXPECT_EQ(battle->partyPool[0].leader, 1);
  EXPECT_EQ(battle->partyPool[1].leader, 0);
}

TEST_F(BattlePoolsTest, AFallenEnemyIsDeadOnlyInTheFrameOfItsRemoval) {
  battle->battleState = kBattleRunning;
  const CharaHandle h = Enemy();
  auto* u = static_cast<C_AnimeChara*>(battle->GetCharaByHandle(h));
  ASSERT_NE(u, nullptr);
  EXPECT_FALSE(battle->IsDeadChara(h));
  u->down = 1;
  battle->UpdateEnemies(PadInput{});
  EXPECT_TRUE(battle->IsDeadChara(h)) << "the map program of this frame sees it fall";
  EXPECT_EQ(battle->defeatedCount, 1);
  battle->UpdateEnemies(PadInput{});
  EXPECT_EQ(battle->defeatedCount, 1) << "counted once";
  battle->RemoveQueuedUnits();
  EXPECT_FALSE(battle->IsDeadChara(h));
  EXPECT_TRUE(battle->enemies.empty());
  EXPECT_EQ(u->inUse, 0);
}

// ---- path requests

// A map of w x h cells of two units each, centred on the origin, with walls where the
// layout has 1.
void MakeGridMap(C_MapPty* map, int32_t w, int32_t h, float cell, const std::vector<int32_t>& layout) {
  map->layoutSize[0] = w;
  map->layoutSize[1] = h;
  map->layoutCells = layout.empty() ? std::vector<int32_t>(static_cast<size_t>(w) * h, 0) : layout;
  map->minimum = {-w * cell / 2, 0, -h * cell / 2};
  map->maximum = {w * cell / 2, 1, h * cell / 2};
}

// A unit of the path tests: it only walks and takes damage.
struct Walker : C_BaseChara {
  int32_t TakeDamage(C_BaseChara*, int32_t amount, int32_t) override { return life -= amount; }
};

class BattlePathTest : public BattlePoolsTest {
 protected:
  void SetUp() override {
    BattlePoolsTest::SetUp();
    battle->map = new C_MapPty();
    MakeGridMap(battle->map, 8, 6, 2.0f, {});
    battle->BuildPathGrid();
    // Each search ends before its result is looked at, so every run hands the same routes.
    AStarSetWaitForSearch(true);
    for (C_BaseChara* u : {&a, &b}) {
      u->inUse = 1;
      u->life = 10;
      u->scene = battle.get();
    }
    a.handle = 0x10201;
    b.handle = 0x10202;
    a.position = {-7, 0, 5};
    b.position = {-7, 0, -5};
  }
  // The unit asks for a route to a point.
  void Ask(C_BaseChara& u, const m3d::Vec3& goal) {
    u.AddGoalPoint(goal);
    u.QueueRoute();
  }

 public:
  Walker a, b;
};

TEST_F(BattlePathTest, RoutePointsAreTheCentresOfTheirCells) {
  ASSERT_EQ(battle->gridWidth, 8);
  ASSERT_EQ(battle->cellSizeX, 2.0f);
  Ask(a, {7, 0, -5});
  battle->DispatchPathRequest();
  EXPECT_EQ(battle->searchingUnit, &a);
  battle->TakePathResult();
  ASSERT_EQ(a.routeState, kRouteFollowing);
  ASSERT_GT(a.routePoints.size(), 1u);
  // Every route point but the goal itself lies in the middle of a two-unit cell: odd
  // coordinates, and the point's own cell is the cell it stands for.
  for (size_t i = 1; i < a.routePoints.size(); ++i) {
    const m3d::Vec2 p = a.routePoints[i];
    EXPECT_EQ(std::abs(std::fmod(p.x, 2.0f)), 1.0f) << p.x;
    EXPECT_EQ(std::abs(std::fmod(p.y, 2.0f)), 1.0f) << p.y;
  }
  EXPECT_TRUE(battle->pathInFlight.empty());
  EXPECT_EQ(battle->searchingUnit, nullptr);
}

// The search's result belongs to the unit and handle it was started for: what happens
// to other units never takes it away, and what happens to its unit drops it.
TEST_F(BattlePathTest, AResultGoesToItsOwnUnitOrToNobody) {
  struct Case {
    const char* name;
    void (*meanwhile)(BattlePathTest&);  // while a's search runs
    bool aRouted;
  };
  const Case cases[] = {
      {"nothing", [](BattlePathTest&) {}, true},
      {"another unit's fatal hit", [](BattlePathTest& t) { t.battle->ApplyHit(&t.a, &t.b, 100, -1, 0); }, true},
      {"another unit goes down", [](BattlePathTest& t) { t.battle->OnCharaDown(&t.b); }, true},
      {"another unit cancels its route", [](BattlePathTest& t) { t.b.CancelRoute(); }, true},
      {"its unit cancels its route", [](BattlePathTest& t) { t.a.CancelRoute(); }, false},
      {"its unit goes down", [](BattlePathTest& t) { t.battle->OnCharaDown(&t.a); }, false},
      {"its slot is reused", [](BattlePathTest& t) { t.a.handle += 1 << 16; }, false},
      {"its unit left the field", [](BattlePathTest& t) { t.a.inUse = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.CancelRoute();
    b.CancelRoute();
    a.handle = 0x10201;
    a.inUse = 1;
    a.routePoints.clear();
    b.life = 10;
    battle->downed.clear();
    Ask(a, {7, 0, -5});
    Ask(b, {7, 0, 5});
    battle->DispatchPathRequest();
    ASSERT_EQ(battle->searchingUnit, &a);
    c.meanwhile(*this);
    battle->TakePathResult();
    EXPECT_EQ(a.routeState == kRouteFollowing, c.aRouted);
    EXPECT_EQ(!a.routePoints.empty(), c.aRouted);
    EXPECT_TRUE(battle->pathInFlight.empty());
    EXPECT_EQ(battle->searchingHandle, -1);
  }
}

TEST_F(BattlePathTest, ASearchWithoutAPathLeavesItsUnitWaitingAndTheNextResultToItsOwn) {
  // A wall across the map: a has no way from the top half to the bottom.
  std::vector<int32_t> layout(48, 0);
  for (int c = 0; c < 8; ++c) layout[3 * 8 + c] = 1;
  MakeGridMap(battle->map, 8, 6, 2.0f, layout);
  battle->BuildPathGrid();
  Ask(a, {-7, 0, -5});
  Ask(b, {7, 0, -5});
  battle->DispatchPathRequest();
  battle->TakePathResult();
  EXPECT_EQ(a.routeState, kRouteWaiting) << "its route following asks again later";
  EXPECT_TRUE(a.routePoints.empty());
  battle->DispatchPathRequest();
  EXPECT_EQ(battle->searchingUnit, &b);
  battle->TakePathResult();
  EXPECT_EQ(b.routeState, kRouteFollowing) << "the next result is not thrown away";
  EXPECT_TRUE(battle->pathInFlight.empty());
}

TEST_F(BattlePathTest, TheLeaderAloneInTheQueueNeverGetsASearch) {
  battle->allies = {&a};
  Ask(a, {7, 0, -5});
  for (int i = 0; i < 3; ++i) battle->DispatchPathRequest();
  EXPECT_EQ(battle->searchingUnit, nullptr);
  EXPECT_EQ(battle->pathQueue, (std::list<C_BaseChara*>{&a}));
}

TEST_F(BattlePathTest, MapsWithoutAGridRefuseEverySearch) {
  struct Case {
    const char* name;
    int32_t w, h;
    bool flat;  // a model with no extent
    bool outOfMemory;
    int32_t gridWidth;
  };
  const Case cases[] = {
      {"no layout", 0, 0, false, false, 0},
      {"no rows", 8, 0, false, false, 0},
      {"a flat model", 8, 6, true, false, 8},
      {"no memory for the grid", 8, 6, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeGridMap(battle->map, c.w, c.h, 2.0f, {});
    if (c.flat) battle->map->maximum = battle->map->minimum;
    AStarSetAllocator(c.outOfMemory ? +[](size_t) -> void* { return nullptr; } : nullptr);
    battle->BuildPathGrid();
    AStarSetAllocator(nullptr);
    EXPECT_EQ(battle->gridWidth, c.gridWidth);
    EXPECT_GT(battle->cellSizeX, 0.0f);
    EXPECT_EQ(battle->occupancy.size(), static_cast<size_t>(c.gridWidth) * (c.gridWidth ? c.h : 0));
    battle->MarkOccupancy({0, 0, 0});  // counts nothing without a grid, and never writes outside it
    a.CancelRoute();
    Ask(a, {1, 0, 1});
    battle->DispatchPathRequest();
    if (!c.gridWidth) {
      EXPECT_EQ(battle->searchingUnit, nullptr);
    }
    battle->TakePathResult();
  }
}

TEST_F(BattlePathTest, OccupancyCountsUnitsOnTheGridOnly) {
  battle->MarkOccupancy({1, 0, 1});
  battle->MarkOccupancy({1.5f, 0, 1.5f});
  battle->MarkOccupancy({100, 0, 100});  // off the map
  battle->MarkOccupancy({-100, 0, -100});
  int counted = 0;
  for (uint8_t n : battle->occupancy) counted += n;
  EXPECT_EQ(counted, 2);
  const int32_t c = battle->map->WorldXToColumn(1), r = battle->map->WorldZToRow(1);
  EXPECT_FALSE(battle->IsCellOccupied(c, r)) << "the units' probe reads the last frame's counts";
  battle->occupancyPrev = battle->occupancy;
  EXPECT_TRUE(battle->IsCellOccupied(c, r));
  EXPECT_FALSE(battle->IsCellOccupied(-1, 0));
  EXPECT_FALSE(battle->IsCellOccupied(8, 0));
}

}  // namespace
