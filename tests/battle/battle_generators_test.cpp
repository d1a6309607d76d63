// The scripts' functions for the battle's generators, called from Lua: what each sets on
// the generator it names, the indices and handles that name nothing, the argument errors,
// the area on the ground under a point or a cell, the watched units and the doubled
// handles of the calling generator's units; and the events the scene's generators start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "battle/battle_script_functions.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/generate_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "support/event_main_fixture.h"
#include "world3d/map_simple_pty.h"

namespace {

// A 20 x 20 grid of cells 2 wide whose ground lies at height 2 over the square |x|, |z|
// <= 50; beyond it the ground rays meet nothing.
class GroundGrid : public C_MapSimplePty {
 public:
  // The cells cover 40 units each way, centred on the origin: column 0 has its middle at x = -19
  // and column 19 at x = 19. The grid lies wholly inside the square with ground, so a miss needs a
  // point given in world units.
  GroundGrid() {
    layoutSize[0] = layoutSize[1] = 20;
    cellWidth = cellDepth = 2.0f;
  }
  // Treats the ray as falling straight down: the hit keeps the origin's x and z, and the distance
  // is the height above 2, so an origin at height 12 gives 10. That fits a downward direction of
  // length 1. maxDistance plays no part; point may be null, distance may not.
  bool Ray(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
           m3d::Vec3* point) override {
    if (std::fabs(origin.x) > 50 || std::fabs(origin.z) > 50 || direction.y >= 0) return false;
    *distance = origin.y - 2.0f;
    if (point) *point = {origin.x, 2.0f, origin.z};
    return true;
  }
};

class GeneratorScript : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const luaL_Reg* r = kBattleGeneratorFunctions; r->name; ++r) lua_register(L, r->name, r->func);
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->engine = engine.get();
    battle->map = new GroundGrid();
    battle->CreatePools();
    battle->CreateGenerators();
    engine->SetScene(battle.get());
    savedCurrent_ = g_CurrentScene;
    g_CurrentScene = battle.get();
    for (int i = 0; i < 2; ++i) {
      C_ZikiPty& u = battle->partyPool[i];
      u.kind = i + 1;
      u.inUse = 1;
      u.life = 10;
    }
    a = battle->partyPool[0].handle;
    b = battle->partyPool[1].handle;
  }
  void TearDown() override {
    // Both pointers to the battle are let go before it is destroyed. The base class, which holds
    // the engine the battle points to, comes last.
    g_CurrentScene = savedCurrent_;
    engine->SetScene(nullptr);
    battle.reset();
    EngineTest::TearDown();
  }
  // The one result of a call as text: a number as %g, a table as its values "{v, v}", an
  // error as "error: ...".
  std::string Call(const std::string& code) {
    // The added "return" leaves the call's results on the stack. A syntax error and a runtime
    // error both arrive here as a nonzero status with the message on top.
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) {
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, 0);
      return e;
    }
    // An ASSERT would not compile in a function that returns a value, so a wrong count is reported
    // and the text is still built from the top value.
    EXPECT_EQ(lua_gettop(L), 1) << code << " pushes one result";
    std::string out;
    if (lua_istable(L, -1)) {
      out = "{";
      for (int k = 1; k <= static_cast<int>(lua_objlen(L, -1)); ++k) {
        lua_rawgeti(L, -1, k);
        // Handles go through an integer because %g keeps six significant digits: a handle such as
        // 1234567 would come out as 1.23457e+06 and match nothing.
        out += (k > 1 ? ", " : "") + std::to_string(static_cast<long long>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
      }
      out += "}";
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "%g", lua_tonumber(L, -1));
      out = text;
    }
    lua_settop(L, 0);
    return out;
  }
  C_GenerateChara& Gen(int i) { return *battle->generators[static_cast<size_t>(i)]; }
  static std::string H(int32_t handle) { return std::to_string(handle); }

  std::unique_ptr<C_SceneGame_Dummy> battle;
  CharaHandle a = -1, b = -1;

 private:
  C_BaseScene* savedCurrent_ = nullptr;
};

// The rows run in order on one battle, and many rest on what an earlier one left. The unknown
// handle 99999 must leave the target set by the row before it, and the unknown type 7 must leave
// the repeating timer. Moving or removing a row can change what a later one proves.
TEST_F(GeneratorScript, EachFunctionSetsWhatItNames) {
  struct Case {
    std::string code;
    const char* result;
    std::function<bool()> check;
  };
  const std::string A = H(a);
  const Case cases[] = {
      {"ScSetAutoSkillAttackSkillNoGen(3, 17)", "0", [this] { return Gen(3).aiRecord.aiSkills[0] == 17; }},
      {"ScSetAutoSkillMultiAttackSkillNoGen(3, 18)", "0", [this] { return Gen(3).aiRecord.aiSkills[1] == 18; }},
      {"ScSetAutoSkillRecoverSkillNoGen(3, 19)", "0", [this] { return Gen(3).aiRecord.aiSkills[2] == 19; }},
      {"ScSetAutoSkillMultiRecoverSkillNoGen(3, 20)", "0",
       [this] { return Gen(3).aiRecord.aiSkills[3] == 20; }},
      {"ScSetAutoSkillRecStateSkillNoGen(3, 21)", "0", [this] { return Gen(3).aiRecord.aiSkills[4] == 21; }},
      {"ScSetAutoSkillMultiRecStateSkillNoGen(3, 22)", "0",
       [this] { return Gen(3).aiRecord.aiSkills[5] == 22; }},
      {"ScSetAutoSkillAssistSkillNoGen(3, 23)", "0", [this] { return Gen(3).aiRecord.aiSkills[6] == 23; }},
      // The low 16 bits of the skill.
      {"ScSetAutoSkillOtherSkillNoGen(3, 65560)", "0", [this] { return Gen(3).aiRecord.aiSkills[7] == 24; }},
      {"ScSetAutoSkillHelpTargetCharaGen(3, " + A + ")", "0",
       [this] { return Gen(3).aiRecord.aiHelpTarget == &battle->partyPool[0]; }},
      {"ScSetAutoSkillHelpTargetCharaGen(3, 99999)", "0",
       [this] { return Gen(3).aiRecord.aiHelpTarget == &battle->partyPool[0]; }},
      {"ScSetAutoSkillUseFrequencyGen(3, 0)", "0",
       [this] { return Gen(3).aiRecord.aiSkillFrequency == 0 && Gen(3).aiRecord.aiSkillMs == 3000; }},
      {"ScSetAutoSkillUseFrequencyGen(3, 2)", "0", [this] { return Gen(3).aiRecord.aiSkillMs == 10000; }},
      {"ScSetAutoSkillUseFrequencyGen(3, 1)", "0", [this] { return Gen(3).aiRecord.aiSkillMs == 6000; }},
      {"ScSetAutoSkillUseRateGen(3, 0.5, 1, 1, 2, 0)", "0",
       [this] {
         // The weights are stored as shares of their sum: 1, 1, 2 and 0 add up to 4 and become
         // 0.25, 0.25, 0.5 and 0. The rate before them is kept as given. These fractions are exact
         // in binary, so == is enough.
         const float* w = Gen(3).aiRecord.aiSkillWeights;
         return Gen(3).aiShare == 0.5f && w[0] == 0.25f && w[1] == 0.25f && w[2] == 0.5f && w[3] == 0.0f;
       }},
      // Weights that share nothing out are no weights, not a division by zero.
      {"ScSetAutoSkillUseRateGen(3, 1.0, 0, 0, 0, 0)", "0",
       [this] {
         const float* w = Gen(3).aiRecord.aiSkillWeights;
         return Gen(3).aiShare == 1.0f && w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0;
       }},
      {"ScSetGeneratorItemTargetChara(3, " + A + ")", "0",
       [this] { return Gen(3).spawnTarget == &battle->partyPool[0]; }},
      {"ScSetGeneratorItemTargetChara(3, 99999)", "0",
       [this] { return Gen(3).spawnTarget == &battle->partyPool[0]; }},
      {"ScSetGeneratorItemActionPattern(3, 4)", "0", [this] { return Gen(3).actionPattern == 4; }},
      {"ScSetGeneratorItemSubActionPattern(3, 2)", "0", [this] { return Gen(3).subPattern == 2; }},
      {"ScSetGeneratorItemEnemyLevel(3, 5, 9)", "0",
       [this] { return Gen(3).levelLow == 5 && Gen(3).levelHigh == 9; }},
      {"ScSetGeneratorItemMaxLimit(3, 6)", "0", [this] { return Gen(3).remaining == 6; }},
      {"ScBindGeneratorToChara(3, " + A + ")", "0",
       [this] { return Gen(3).followed == &battle->partyPool[0]; }},
      // What a generator is.
      {"ScSetGeneratorItem(4, 0, 3000)", "0",
       [this] {
         return Gen(4).type == kGeneratorSpawner && Gen(4).kinds.empty() && Gen(4).timer == 3000;
       }},
      {"ScSetGeneratorItem(4, 0, 2000, 1000, 1003)", "0",
       [this] { return Gen(4).kinds == std::vector<int32_t>{1000, 1003} && Gen(4).interval == 2000; }},
      {"ScSetGeneratorItem(4, 1, 'area.evt', '*lbl_In')", "0",
       [this] {
         // The row before left the kinds 1000 and 1003, so the empty list shows that turning a
         // spawner into an area generator drops them.
         return Gen(4).type == kGeneratorAreaEntry && Gen(4).eventFile == "area.evt" && Gen(4).kinds.empty();
       }},
      {"ScSetGeneratorItem(4, 2, 5000, 0, 't.evt', '*lbl_T')", "0",
       [this] { return Gen(4).type == kGeneratorTimerOnce && Gen(4).timer == 5000; }},
      {"ScSetGeneratorItem(4, 2, 5000, 1, 't.evt', '*lbl_T')", "0",
       [this] { return Gen(4).type == kGeneratorTimerRepeat && Gen(4).eventLabel == "*lbl_T"; }},
      {"ScSetGeneratorItem(4, 7, 'x')", "0", [this] { return Gen(4).type == kGeneratorTimerRepeat; }},
      {"ScSetGeneratorItem(4, 1, string.rep('a', 128), '*l')", "0",
       [this] {
         // A name of 128 characters is one too many, and the call is refused as a whole: type and
         // file are still those of the repeating timer set two rows earlier. The script gets the
         // usual 0, so the debug output is where the refusal shows.
         return Gen(4).type == kGeneratorTimerRepeat && Gen(4).eventFile == "t.evt" &&
                debug.find("longer than 127") != std::string::npos;
       }},
      {"ScRemoveGenerator(4)", "0", [this] { return Gen(4).type == kGeneratorInactive; }},
      // Indices that name no generator change nothing.
      {"ScSetGeneratorItem(128, 0, 100, 1000)", "0",
       [this] {
         // Looks through all generators, since a bad index could have landed on any of them. This
         // works because the row before made generator 4 inactive again, and because generator 3
         // was given settings but no type.
         for (const C_GenerateChara* g : battle->generators)
           if (g->type == kGeneratorSpawner) return false;
         return true;
       }},
      {"ScSetGeneratorItemMaxLimit(-1, 6)", "0", [] { return true; }},
      {"ScSetAutoSkillAttackSkillNoGen(200, 17)", "0", [] { return true; }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.code), c.result) << c.code;
    EXPECT_TRUE(c.check()) << c.code;
  }
}

TEST_F(GeneratorScript, TheAreaLiesOnTheGroundUnderAPointOrACell) {
  struct Case {
    const char* code;
    int32_t shape;
    m3d::Vec3 centre;
    float radius;
    m3d::Vec3 low, high;
  };
  // After the generator's index come a flag for cells instead of world units and a flag for a
  // sphere instead of a box. In the last row columns 2 and 6 give x = -15 and -7, and rows 3 and 8
  // give z = 13 and 3. As z falls while the row number grows, the corners have to be sorted to get
  // the low side 3 and the high side 13.
  const Case cases[] = {
      {"ScSetGenerator2D(2, 0, 1, 10, 20, 3)", kGeneratorSphere, {10, 2, 20}, 3, {}, {}},
      // Cell (4, 5): x = 4 x 2 - 20 + 1, z = -(5 x 2 - 20 + 1); two cell widths.
      {"ScSetGenerator2D(2, 1, 1, 4, 5, 2)", kGeneratorSphere, {-11, 2, 9}, 4, {}, {}},
      {"ScSetGenerator2D(2, 0, 0, 0, 0, 10, 10)", kGeneratorBox, {5, 0, 5}, 1, {0, -99999.9f, 0},
       {10, 99999.9f, 10}},
      // From the centre of cell (2, 8) to that of cell (6, 3).
      {"ScSetGenerator2D(2, 1, 0, 2, 3, 6, 8)", kGeneratorBox, {-11, 0, 8}, 1, {-15, -99999.9f, 3},
       {-7, 99999.9f, 13}},
  };
  for (const Case& c : cases) {
    // A box has no radius, so its rows expect this 1 to be left alone; without the reset they
    // would see the 4 of the sphere before them.
    Gen(2).radius = 1;
    EXPECT_EQ(Call(c.code), "0") << c.code;
    const C_GenerateChara& g = Gen(2);
    EXPECT_EQ(g.shape, c.shape) << c.code;
    EXPECT_FLOAT_EQ(g.centre.x, c.centre.x) << c.code;
    // A sphere sits on the ground, at height 2. A box takes no ground height: it reaches from
    // -99999.9 to 99999.9, which puts its middle at 0.
    EXPECT_FLOAT_EQ(g.centre.y, c.centre.y) << c.code;
    EXPECT_FLOAT_EQ(g.centre.z, c.centre.z) << c.code;
    EXPECT_FLOAT_EQ(g.radius, c.radius) << c.code;
    if (c.shape == kGeneratorBox) {
      EXPECT_FLOAT_EQ(g.boxLow.x, c.low.x) << c.code;
      EXPECT_FLOAT_EQ(g.boxLow.y, c.low.y) << c.code;
      EXPECT_FLOAT_EQ(g.boxLow.z, c.low.z) << c.code;
      EXPECT_FLOAT_EQ(g.boxHigh.x, c.high.x) << c.code;
      EXPECT_FLOAT_EQ(g.boxHigh.z, c.high.z) << c.code;
    }
  }
  // No ground under the point: the generator keeps its area and the debug output says so.
  ASSERT_EQ(Call("ScSetGenerator2D(2, 0, 1, 10, 20, 3)"), "0");
  // A successful ScSetGenerator2D empties the watched units, so one is added here to show that the
  // failed call leaves the list alone too.
  Gen(2).AddTriggerChara(&battle->partyPool[0]);
  EXPECT_EQ(Call("ScSetGenerator2D(2, 0, 1, 500, 20, 7)"), "0");
  EXPECT_FLOAT_EQ(Gen(2).centre.x, 10.0f);
  EXPECT_FLOAT_EQ(Gen(2).radius, 3.0f);
  EXPECT_EQ(Gen(2).watched.size(), 1u);
  EXPECT_NE(debug.find("no ground under"), std::string::npos) << debug;
}

TEST_F(GeneratorScript, WatchedUnitsAreReplacedAddedAndEmptied) {
  const std::string A = H(a);
  // The steps share the list of generator 6, and watched is its size after the step, not the
  // number added: 4 party members, 5 with the guest, 50 after the 45 enemies. Adding a unit
  // already in the list answers 1 without a second entry.
  const struct {
    std::string code;
    const char* result;
    size_t watched;
  } steps[] = {
      {"ScAddTriggerAllyToGenerator(6)", "1", 4},
      {"ScAddTriggerCharaToGenerator(6, " + H(battle->guestPool[0].handle) + ")", "1", 5},
      {"ScAddTriggerCharaToGenerator(6, " + A + ")", "1", 5},  // already watched
      {"ScAddTriggerCharaToGenerator(6, 99999)", "0", 5},
      {"ScAddTriggerEnemyToGenerator(6)", "1", 50},
      {"ScSetGenerator2D(6, 0, 1, 0, 0, 1)", "0", 0},
      {"ScAddTriggerAllyToGenerator(6)", "1", 4},
      {"ScDeleteTriggerToGenerator(6)", "1", 0},
      {"ScDeleteTriggerToGenerator(128)", "0", 0},
      {"ScAddTriggerAllyToGenerator(-1)", "0", 0},
      {"ScAddTriggerEnemyToGenerator(128)", "0", 0},
      {"ScAddTriggerCharaToGenerator(128, " + A + ")", "0", 0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(Call(s.code), s.result) << s.code;
    EXPECT_EQ(Gen(6).watched.size(), s.watched) << s.code;
  }
}

TEST_F(GeneratorScript, TheCallingGeneratorsUnitsComeTwiceEach) {
  Gen(7).AddTriggerChara(&battle->partyPool[0]);
  Gen(7).AddTriggerChara(&battle->partyPool[1]);
  const struct {
    int32_t caller;
    std::string table;
  } cases[] = {
      {-1, "{}"},
      {7, "{" + H(a) + ", " + H(a) + ", " + H(b) + ", " + H(b) + "}"},
      {8, "{}"},  // watches nobody
      {128, "{}"},
  };
  for (const auto& c : cases) {
    // The caller's index is set by hand, as if that generator had started the running event; -1
    // stands for no caller, and 128 is answered the same way.
    engine->mapEventGenerator = c.caller;
    EXPECT_EQ(Call("ScGetCallCharaID()"), c.table) << c.caller;
  }
}

TEST_F(GeneratorScript, AUnitIsSentToTheGeneratorsPlace) {
  C_ZikiPty& u = battle->partyPool[0];
  u.target = &battle->partyPool[1];
  // Two old goals and a target show that the order replaces what the unit was doing: one goal is
  // left, the generator's centre, and the target is gone.
  u.pendingGoals = {{1, 1, 1}, {2, 2, 2}};
  ASSERT_EQ(Call("ScSetGenerator2D(5, 0, 1, 10, 20, 3)"), "0");
  EXPECT_EQ(Call("ScSetTargetGenerator(" + H(a) + ", 5)"), "0");
  ASSERT_EQ(u.pendingGoals.size(), 1u);
  EXPECT_FLOAT_EQ(u.pendingGoals.front().x, 10.0f);
  EXPECT_FLOAT_EQ(u.pendingGoals.front().z, 20.0f);
  EXPECT_EQ(u.pointGoal, 1);
  EXPECT_EQ(u.target, nullptr);
  EXPECT_EQ(u.routeState, kRouteWaiting);
  ASSERT_FALSE(battle->pathQueue.empty());
  // The unit has no route yet at this point: it waits its turn in the battle's path queue, which
  // holds the unit's own address.
  EXPECT_EQ(battle->pathQueue.front(), &u);
  // A generator that is not there, or a unit that is not: nothing happens.
  u.pendingGoals.clear();
  EXPECT_EQ(Call("ScSetTargetGenerator(" + H(a) + ", 128)"), "0");
  EXPECT_EQ(Call("ScSetTargetGenerator(99999, 5)"), "0");
  EXPECT_TRUE(u.pendingGoals.empty());
}

TEST_F(GeneratorScript, ArgumentErrorsEndTheCallBeforeAnythingChanges) {
  // The number is the position, counted from 1, of the first argument that is missing or of the
  // wrong kind. A sphere needs its radius as the sixth; a box needs a second corner, so with six
  // arguments the seventh is missing.
  const struct {
    const char* code;
    int argument;
  } cases[] = {
      {"ScSetGenerator2D()", 1},
      {"ScSetGenerator2D(1, 0, 1, 10, 20)", 6},
      {"ScSetGenerator2D(1, 0, 0, 0, 0, 10)", 7},
      {"ScSetGeneratorItem(1)", 2},
      {"ScSetGeneratorItem(1, 0)", 3},
      {"ScSetGeneratorItem(1, 0, 100, 1000, 'x')", 5},
      {"ScSetGeneratorItem(1, 1, 'a.evt')", 4},
      {"ScSetGeneratorItem(1, 2, 100, 0, 'a.evt')", 6},
      {"ScAddTriggerCharaToGenerator(1)", 2},
      {"ScSetAutoSkillUseRateGen(1, 1, 1, 1, 1)", 6},
      {"ScSetAutoSkillAttackSkillNoGen('x', 1)", 1},
      {"ScSetGeneratorItemEnemyLevel(1, 2)", 3},
      {"ScSetTargetGenerator(1)", 2},
      {"ScBindGeneratorToChara(1, {})", 2},
  };
  for (const auto& c : cases) {
    const std::string result = Call(c.code);
    EXPECT_NE(result.find("bad argument #" + std::to_string(c.argument)), std::string::npos)
        << c.code << " gave " << result;
  }
  // Many rows give generator 1 good values before the bad one. That it is still inactive and
  // without a shape shows that the arguments are read before anything is stored.
  EXPECT_EQ(Gen(1).type, kGeneratorInactive);
  EXPECT_EQ(Gen(1).shape, kGeneratorNoShape);
}

TEST_F(GeneratorScript, OutsideABattleEveryFunctionAnswersZero) {
  FakeScene story;
  // g_CurrentScene still points to the battle; the engine's scene alone changes. The zeros
  // therefore show that the functions find the battle through the engine.
  engine->SetScene(&story);
  const char* cases[] = {
      "ScSetGenerator2D(1, 1, 1, 4, 5, 2)", "ScSetGeneratorItem(1, 0, 100, 1000)",
      "ScAddTriggerAllyToGenerator(1)", "ScAddTriggerEnemyToGenerator(1)", "ScDeleteTriggerToGenerator(1)",
      "ScAddTriggerCharaToGenerator(1, 0)", "ScRemoveGenerator(1)", "ScSetAutoSkillUseRateGen(1, 1, 1, 0, 0, 0)",
      "ScSetTargetGenerator(0, 1)",
  };
  for (const char* code : cases) EXPECT_EQ(Call(code), "0") << code;
  engine->mapEventGenerator = 1;
  EXPECT_EQ(Call("ScGetCallCharaID()"), "{}");
  EXPECT_EQ(Gen(1).type, kGeneratorInactive);
}

// The scene's generators start their events on the engine at once, whatever the script
// before them waited for: an area event names its generator as the caller, a timer's
// event has none.
TEST_F(GeneratorScript, TheScenesGeneratorsStartTheirEvents) {
  WriteLines("ev.evt", {"*lbl_Area", "@[Wait]", "*lbl_Timer", "@[Wait]"});
  // The area has to be set before the units are added, because setting it empties the watched
  // list.
  ASSERT_EQ(Call("ScSetGenerator2D(9, 0, 1, 0, 0, 2)"), "0");
  ASSERT_EQ(Call("ScSetGeneratorItem(9, 1, 'ev.evt', '*lbl_Area')"), "0");
  ASSERT_EQ(Call("ScAddTriggerAllyToGenerator(9)"), "1");
  ASSERT_EQ(Call("ScSetGeneratorItem(10, 2, 100, 0, 'ev.evt', '*lbl_Timer')"), "0");
  // One member stands in the middle of the area of radius 2, the other 30 away. Being inside
  // matters for starting the event, not for the list the script gets: both appear in it below.
  battle->partyPool[0].position = {0, 2, 0};
  battle->partyPool[1].position = {30, 2, 0};
  // At 16 ms a step the timer of 100 needs seven steps: six make 96, seven 112. The single step
  // before the loop is too few, so the area event is seen alone first.
  g_FrameMs = 16;
  // The battle's script waits a long time; the area event must not wait with it.
  engine->waits.waitMs = 600000;
  battle->StepGenerators();
  EXPECT_EQ(engine->waits.waitMs, 0);
  EXPECT_EQ(engine->FileName(), "ev.evt");
  EXPECT_EQ(engine->mapEventGenerator, 9);
  const std::string pair = "{" + H(a) + ", " + H(a) + ", " + H(b) + ", " + H(b);
  EXPECT_EQ(Call("ScGetCallCharaID()").substr(0, pair.size()), pair);
  for (int i = 0; i < 7; ++i) battle->StepGenerators();  // 112 ms: the timer fires
  // The timer's event has taken the area event's place on the engine, and the caller 9 is gone
  // with it. The spent single timer rests at 0 and is not wound up again.
  EXPECT_EQ(engine->mapEventGenerator, -1);
  EXPECT_EQ(Gen(10).timer, 0);
}

}  // namespace
