// The generators on their own: when an area trigger counts a watched character as inside
// (sphere edge, box, entry versus every frame), when spawners and timers fire (intervals,
// the spawn limit, an interval of 0), what a spawned enemy is given, and a bound unit that
// falls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chara3d/anime_chara.h"
#include "chara3d/generate_chara.h"
#include "support/battle_services_double.h"

namespace {

using testsupport::BattleServicesDouble;
using testsupport::FrameClockGuard;

// A battle that places enemies from a row of prepared units and records the events
// started and the calling generator set.
class GeneratorBattle : public BattleServicesDouble {
 public:
  GeneratorBattle() {
    for (int i = 0; i < 8; ++i) {
      auto u = std::make_unique<C_AnimeChara>();
      u->handle = 0x20000 | i;
      enemies.push_back(std::move(u));
    }
  }
  int32_t SetEnemy(const m3d::Vec3& position, int32_t kind, float angle, int32_t level) override {
    if (placedCount >= static_cast<int>(enemies.size()) || refusePlacing) return -1;
    C_AnimeChara* u = enemies[static_cast<size_t>(placedCount++)].get();
    u->kind = kind;
    u->position = position;
    sides[2].push_back(u);
    spawns.push_back({kind, level, g_TotalMs});
    return u->handle;
  }
  void StartBattleEvent(const char* file, const char* label) override {
    events.push_back(std::string(file) + "?" + label);
    caller = -1;  // a fresh event has no calling generator
  }
  void SetCallingGenerator(int32_t number) override { caller = number; }

  struct Spawn {
    int32_t kind, level, atMs;
  };
  std::vector<std::unique_ptr<C_AnimeChara>> enemies;
  int placedCount = 0;
  bool refusePlacing = false;
  std::vector<Spawn> spawns;
  std::vector<std::string> events;
  int32_t caller = -2;
};

class GenerateCharaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gen.scene = &battle;
    gen.number = 5;
    g_TotalMs = 0;
  }
  // A watched character standing at x with a map sphere of radius 0.5.
  C_BaseChara* Walker(float x) {
    auto c = std::make_unique<C_BaseChara>();
    c->kind = 1;
    c->inUse = 1;
    c->life = 10;
    c->position = {x, 0, 0};
    c->mapSphere.radius = 0.5f;
    walkers.push_back(std::move(c));
    return walkers.back().get();
  }
  void Frames(int n, int ms = 100) {
    for (int i = 0; i < n; ++i) {
      BattleServicesDouble::StepClock(ms);
      gen.Tick();
    }
  }

  FrameClockGuard clock;
  GeneratorBattle battle;
  C_GenerateChara gen;
  std::vector<std::unique_ptr<C_BaseChara>> walkers;
};

TEST_F(GenerateCharaTest, TheSphereCountsTheCharactersSphereUpToItsEdge) {
  const struct {
    float x;
    bool inside;
  } cases[] = {{0.0f, true}, {1.5f, true}, {-1.5f, true}, {1.5001f, false}, {3.0f, false}};
  for (const auto& c : cases) {
    gen.SetSphereArea({0, 0, 0}, 1.0f);  // also empties the watched list
    gen.AddTriggerChara(Walker(c.x));
    EXPECT_EQ(gen.UpdateAreaTriggers(), c.inside) << c.x;
  }
}

TEST_F(GenerateCharaTest, TheBoxCountsAnOverlapOnEveryAxisEitherCornerFirst) {
  const struct {
    m3d::Vec3 at;
    bool inside;
  } cases[] = {
      {{5, 0, 5}, true},
      {{10.4f, 0, 5}, true},    // the sphere reaches over the edge
      {{10.5f, 0, 5}, false},   // touching is not inside
      {{5, 0, -0.6f}, false},
      {{5, 50, 5}, true},       // a box from the scripts spans every height
  };
  // A cell-mode box: corners (x, z) of two cell centres; the scene passes the high corner first.
  for (bool swapped : {false, true}) {
    for (const auto& c : cases) {
      if (swapped)
        gen.SetBoxArea({0, -99999.9f, 0}, {10, 99999.9f, 10});
      else
        gen.SetBoxArea({10, 99999.9f, 10}, {0, -99999.9f, 0});
      EXPECT_FLOAT_EQ(gen.centre.x, 5.0f);
      C_BaseChara* w = Walker(0);
      w->position = c.at;
      gen.AddTriggerChara(w);
      EXPECT_EQ(gen.UpdateAreaTriggers(), c.inside) << c.at.x << " " << c.at.y << " " << c.at.z << " " << swapped;
    }
  }
}

TEST_F(GenerateCharaTest, WhoIsWatchedAndWhoCounts) {
  gen.SetSphereArea({0, 0, 0}, 1.0f);
  EXPECT_FALSE(gen.UpdateAreaTriggers()) << "nobody watched";
  C_BaseChara* a = Walker(0);
  gen.AddTriggerChara(a);
  gen.AddTriggerChara(a);
  EXPECT_EQ(gen.watched.size(), 1u) << "a character is watched once";
  const struct {
    const char* what;
    int32_t kind;
    uint8_t inUse;
    bool counts;
  } cases[] = {{"a placed unit", 1, 1, true},
               {"an empty pool slot", -1, 0, false},
               {"a unit taken off the field", 1, 0, false}};
  for (const auto& c : cases) {
    a->kind = c.kind;
    a->inUse = c.inUse;
    gen.watched[0].framesInside = 0;
    EXPECT_EQ(gen.UpdateAreaTriggers(), c.counts) << c.what;
  }
  C_GenerateChara noArea;
  noArea.AddTriggerChara(a);
  EXPECT_FALSE(noArea.UpdateAreaTriggers()) << "a generator without an area";
  gen.ClearTriggerCharas();
  EXPECT_TRUE(gen.watched.empty());
}

// Type 2 starts its event on the first frame inside, and again only after leaving; type 1
// every frame inside. The area event names itself as the calling generator.
TEST_F(GenerateCharaTest, AreaEventsOnEntryOrEveryFrame) {
  const struct {
    int32_t type;
    std::vector<int> expected;  // events after each frame
  } cases[] = {{kGeneratorAreaEntry, {1, 1, 1, 1, 2, 2}}, {kGeneratorAreaRepeat, {1, 2, 3, 3, 4, 5}}};
  // Frames: inside, inside, inside, outside, inside, inside.
  const float path[] = {0, 0.5f, 1.0f, 4.0f, 0, 0};
  for (const auto& c : cases) {
    battle.events.clear();
    gen.SetSphereArea({0, 0, 0}, 1.0f);
    ASSERT_TRUE(gen.SetAreaEvent("area.evt", "*lbl_In"));
    gen.type = c.type;
    C_BaseChara* w = Walker(0);
    gen.AddTriggerChara(w);
    for (size_t f = 0; f < std::size(path); ++f) {
      w->position.x = path[f];
      Frames(1);
      EXPECT_EQ(battle.events.size(), size_t(c.expected[f])) << "type " << c.type << " frame " << f;
    }
    EXPECT_EQ(battle.events.front(), "area.evt?*lbl_In");
    EXPECT_EQ(battle.caller, 5);
  }
  // An area event without a file starts nothing.
  battle.events.clear();
  gen.SetSphereArea({0, 0, 0}, 1.0f);
  ASSERT_TRUE(gen.SetAreaEvent("", "*lbl_In"));
  gen.AddTriggerChara(Walker(0));
  Frames(1);
  EXPECT_TRUE(battle.events.empty());
}

TEST_F(GenerateCharaTest, TimersFireOnceOrRepeatWithoutNamingThemselves) {
  const struct {
    bool repeat;
    int32_t interval;
    int frames;
    size_t expected;
  } cases[] = {
      {false, 1000, 30, 1},  // at 1000 ms, and never again
      {true, 1000, 30, 3},   // at 1000, 2000, 3000 ms
      {false, 0, 10, 1},     // no interval: once, on the first frame
      {true, 0, 10, 1},      // a repeating one too, not every frame
  };
  for (const auto& c : cases) {
    battle.events.clear();
    battle.caller = -2;
    ASSERT_TRUE(gen.SetTimerEvent("t.evt", c.interval, c.repeat, "*lbl_T"));
    Frames(c.frames);
    EXPECT_EQ(battle.events.size(), c.expected) << c.repeat << " " << c.interval;
    EXPECT_EQ(battle.caller, -1) << "a timer names no calling generator";
  }
  ASSERT_TRUE(gen.SetTimerEvent("t.evt", 1000, false, "*lbl_T"));
  Frames(10);
  EXPECT_EQ(gen.timer, 0) << "a one-shot timer stays at 0";
}

TEST_F(GenerateCharaTest, EventNamesThatDoNotFitAreRefusedWhole) {
  const std::string fits(127, 'a'), tooLong(128, 'a');
  ASSERT_TRUE(gen.SetAreaEvent("keep.evt", "*lbl_Keep"));
  const struct {
    std::string file, label;
    bool accepted;
  } cases[] = {{fits, fits, true}, {tooLong, "*l", false}, {"f.evt", tooLong, false}};
  for (const auto& c : cases) {
    gen.SetAreaEvent("keep.evt", "*lbl_Keep");
    EXPECT_EQ(gen.SetAreaEvent(c.file.c_str(), c.label.c_str()), c.accepted);
    EXPECT_EQ(gen.SetTimerEvent(c.file.c_str(), 100, false, c.label.c_str()), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(gen.eventFile, "keep.evt");
      EXPECT_EQ(gen.eventLabel, "*lbl_Keep");
      EXPECT_EQ(gen.type, kGeneratorAreaEntry);
    } else {
      EXPECT_EQ(gen.eventFile.size(), 127u);
    }
  }
}

// Remaining 2 with 1000 ms spawns at 1000 and 2000 ms, then the spawner is off; without a
// limit it goes on; an interval of 0 fires once; without kinds the firings still count.
TEST_F(GenerateCharaTest, SpawnersFireAtTheirIntervalUntilTheLimit) {
  const struct {
    const char* what;
    int32_t interval, remaining;
    std::vector<int32_t> kinds;
    std::vector<int32_t> spawnMs;
    int32_t typeAfter;
  } cases[] = {
      {"limit 2", 1000, 2, {1000}, {1000, 2000}, kGeneratorInactive},
      {"no limit", 1000, -1, {1000}, {1000, 2000, 3000}, kGeneratorSpawner},
      {"limit 0 is none", 1500, 0, {1000}, {1500, 3000}, kGeneratorSpawner},
      {"interval 0", 0, -1, {1000}, {100}, kGeneratorInactive},
      {"no kinds", 1000, 2, {}, {}, kGeneratorInactive},
  };
  for (const auto& c : cases) {
    battle.spawns.clear();
    battle.placedCount = 0;
    g_TotalMs = 0;
    gen.SetSphereArea({1, 0, 2}, 1.0f);
    gen.SetSpawnKinds(c.interval, c.kinds);
    gen.remaining = c.remaining;
    Frames(34);  // 3400 ms
    std::vector<int32_t> at;
    for (const auto& s : battle.spawns) at.push_back(s.atMs);
    EXPECT_EQ(at, c.spawnMs) << c.what;
    EXPECT_EQ(gen.type, c.typeAfter) << c.what;
  }
}

TEST_F(GenerateCharaTest, ASpawnedEnemyGetsTheSpawnSettings) {
  C_BaseChara* target = Walker(9);
  gen.SetSphereArea({1, 0, 2}, 1.0f);
  gen.SetSpawnKinds(100, {1003});
  gen.levelLow = 4;
  gen.levelHigh = 6;
  gen.actionPattern = 2;
  gen.subPattern = 3;
  gen.spawnTarget = target;
  gen.aiRecord.aiSkillMs = 3000;
  gen.aiRecord.aiSkillFrequency = 0;
  gen.aiRecord.aiSkillWeights[1] = 1.0f;
  gen.aiRecord.aiSkills[2] = 77;
  gen.aiShare = 1.0f;
  // The level draw, then the share draw (the highest draw there is: 0.9999 <= 1.0).
  battle.SetRolls({32767, 32767});
  Frames(1);
  ASSERT_EQ(battle.spawns.size(), 1u);
  EXPECT_EQ(battle.spawns[0].kind, 1003);
  EXPECT_EQ(battle.spawns[0].level, 6);
  const C_AnimeChara& u = *battle.enemies[0];
  EXPECT_FLOAT_EQ(u.position.z, 2.0f);
  EXPECT_EQ(u.actionPattern, 2);
  EXPECT_EQ(u.subPattern, 3);
  EXPECT_EQ(u.target, target);
  EXPECT_EQ(u.aiSkillMs, 3000);
  EXPECT_EQ(u.aiSkillFrequency, 0);
  EXPECT_FLOAT_EQ(u.aiSkillWeights[1], 1.0f);
  EXPECT_EQ(u.aiSkills[2], 77);
  EXPECT_EQ(battle.caller, -2) << "a spawner of one kind names no calling generator";
}

TEST_F(GenerateCharaTest, TheShareAndTheKindAreDrawn) {
  const struct {
    const char* what;
    float share;
    std::vector<int> rolls;  // the share's draw (levels 1..1 and one kind draw nothing)
    bool getsRecord;
    int32_t kind;
  } cases[] = {
      {"share 0: no draw, no record", 0.0f, {}, false, 1000},
      {"share 0.5, a draw of 0.4999", 0.5f, {16383}, true, 1000},
      {"share 0.5, a draw of 0.5001", 0.5f, {16390}, false, 1000},
  };
  for (const auto& c : cases) {
    battle.placedCount = 0;
    battle.sides[2].clear();
    C_AnimeChara& u = *battle.enemies[0];
    u.aiSkillMs = -1;
    gen.SetSphereArea({0, 0, 0}, 1.0f);
    gen.SetSpawnKinds(100, {c.kind});
    gen.aiRecord.aiSkillMs = 6000;
    gen.aiShare = c.share;
    battle.SetRolls(c.rolls);
    Frames(1);
    EXPECT_EQ(u.aiSkillMs, c.getsRecord ? 6000 : -1) << c.what;
  }
  // Three kinds: RandInt(30) / 10 picks the index, and the spawner names itself.
  const struct {
    int roll;
    int32_t kind;
  } kinds[] = {{0, 1000}, {10923, 1001}, {32767, 1002}};
  for (const auto& k : kinds) {
    battle.spawns.clear();
    battle.placedCount = 0;
    battle.caller = -2;
    gen.SetSphereArea({0, 0, 0}, 1.0f);
    gen.SetSpawnKinds(100, {1000, 1001, 1002});
    battle.SetRolls({k.roll});
    Frames(1);
    ASSERT_EQ(battle.spawns.size(), 1u);
    EXPECT_EQ(battle.spawns[0].kind, k.kind) << k.roll;
    EXPECT_EQ(battle.caller, 5);
  }
  // A placement that fails gives nothing to set; the firing still counts.
  battle.refusePlacing = true;
  gen.SetSphereArea({0, 0, 0}, 1.0f);
  gen.SetSpawnKinds(100, {1000});
  gen.remaining = 1;
  Frames(1);
  EXPECT_EQ(gen.type, kGeneratorInactive);
}

TEST_F(GenerateCharaTest, ABoundGeneratorFollowsItsUnitAndEndsWhenItFalls) {
  const struct {
    const char* what;
    void (*fall)(C_BaseChara*);
  } cases[] = {
      {"life 0", [](C_BaseChara* u) { u->life = 0; }},
      {"down", [](C_BaseChara* u) { u->down = 1; }},
      {"taken off the field", [](C_BaseChara* u) { u->inUse = 0; }},
  };
  for (const auto& c : cases) {
    C_BaseChara* unit = Walker(3);
    gen.SetSphereArea({0, 0, 0}, 1.0f);
    gen.SetSpawnKinds(10000, {1000});
    gen.followed = unit;
    Frames(1);
    EXPECT_FLOAT_EQ(gen.centre.x, 3.0f) << c.what;
    unit->position.x = 4.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(gen.centre.x, 4.0f) << c.what;
    EXPECT_EQ(gen.type, kGeneratorSpawner) << c.what;
    c.fall(unit);
    Frames(1);
    EXPECT_EQ(gen.type, kGeneratorInactive) << c.what;
    EXPECT_EQ(gen.followed, nullptr) << c.what;
    // Set up again, it runs: the fallen unit no longer holds it.
    gen.SetSpawnKinds(10000, {1000});
    Frames(1);
    EXPECT_EQ(gen.type, kGeneratorSpawner) << c.what;
  }
  // A generator that follows nobody is not reset by the follow step.
  gen.SetTimerEvent("t.evt", 100000, false, "*l");
  Frames(5);
  EXPECT_EQ(gen.type, kGeneratorTimerOnce);
}

TEST_F(GenerateCharaTest, SettingTheAreaPutsBackTheSpawnSetUp) {
  gen.SetSpawnKinds(500, {1000});
  gen.levelLow = 3;
  gen.levelHigh = 9;
  gen.actionPattern = gen.subPattern = 2;
  gen.remaining = 4;
  gen.spawnTarget = Walker(0);
  gen.aiRecord.aiSkills[0] = 5;
  gen.aiShare = 0.5f;
  gen.AddTriggerChara(Walker(1));
  gen.SetSphereArea({0, 0, 0}, 2.0f);
  EXPECT_EQ(gen.type, kGeneratorSpawner) << "the job stays";
  EXPECT_EQ(gen.levelLow + gen.levelHigh, 2);
  EXPECT_EQ(gen.actionPattern, -1);
  EXPECT_EQ(gen.subPattern, -1);
  EXPECT_EQ(gen.remaining, -1);
  EXPECT_EQ(gen.spawnTarget, nullptr);
  EXPECT_EQ(gen.aiRecord.aiSkills[0], -1);
  EXPECT_EQ(gen.aiShare, 0.0f);
  EXPECT_TRUE(gen.watched.empty());
  gen.Reset();
  EXPECT_EQ(gen.type, kGeneratorInactive);
  EXPECT_TRUE(gen.kinds.empty());
}

}  // namespace
