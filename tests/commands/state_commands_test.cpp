// The fade and game-state commands through their rows: the fade-out that an earlier one
// still covers, the feelings kept in 0..100, the most and least liked characters, the
// skills of the party's lists with their ally range, and the commands that do nothing.
#include "commands/state_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flag_reader.h"
#include "core/globals.h"
#include "gfx2d/fade.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "scene/base_scene.h"
#include "script/event_main.h"

namespace {

// Runs state command lines against an engine and scene built fresh for each test. The fade, the
// skill count and the skill lists are globals instead, so they outlive a test and have to be reset
// around it.
class StateCommandsTest : public ::testing::Test {
 protected:
  // The reset here covers whatever ran earlier in the same process, and the one in TearDown covers
  // whatever runs next. The skill count is saved rather than zeroed, because later tests may
  // depend on its value.
  void SetUp() override {
    engine.SetScene(&scene);
    g_Fade = FadeState{};
    savedSkillCount_ = g_SkillCount;
    for (auto& list : g_AllySkills) list.clear();
  }
  void TearDown() override {
    engine.SetScene(nullptr);
    g_Fade = FadeState{};
    g_SkillCount = savedSkillCount_;
    for (auto& list : g_AllySkills) list.clear();
  }
  // Finds the row by the line's first token and calls its handler. False can mean that the command
  // refused its arguments or that no row has that name; only the second also fails the test here,
  // so callers may expect false for a refusal.
  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    CommandHandler h = BindCommandNamed(StateCommandRows(), t.empty() ? "" : t[0], {&engine, &reader});
    EXPECT_TRUE(h) << line;
    return h && h(t);
  }
  double Feel(int chara) { return engine.flags.GetArrayFlagNum("E_S_Ally_Feel", chara); }
  // Writes the feeling under its full indexed name, such as "E_S_Ally_Feel[3]", while Feel reads
  // it by base name and index. Both must reach the same flag.
  void SetFeel(int chara, double v) {
    engine.flags.SetEventFlagNum("E_S_Ally_Feel[" + std::to_string(chara) + "]", v);
  }

  C_BaseScene scene;
  C_EventMain engine;
  // Refers to the engine's flags, so it has to be declared after the engine: members are built in
  // this order and destroyed in reverse.
  ScriptFlagsReader reader{engine.flags};

 private:
  int32_t savedSkillCount_ = 0;
};

TEST_F(StateCommandsTest, AFadeOutIsIgnoredWhileTheFadeStillShowsAndAFadeInAlwaysStarts) {
  struct Case {
    const char* line;
    uint8_t visibleBefore;
    bool starts;
    int direction;
    uint32_t colour;
    int time;
  } cases[] = {
      {"@[AllFadeOut time=\"500\"]", 0, true, 1, 0xFFFFFFFFu, 500},  // opaque white by default
      {"@[AllFadeOut time=\"300\" color=\"FF000000\"]", 0, true, 1, 0xFF000000u, 300},
      {"@[AllFadeOut time=\"300\" color=\"FF000000\"]", 1, false, 0, 0x12345678u, 7},
      {"@[AllFadeIn time=\"200\" color=\"FF000000\"]", 1, true, -1, 0xFF000000u, 200},
      {"@[AllFadeIn]", 0, true, -1, 0xFFFFFFFFu, 0},
  };
  // Colour 0x12345678, duration 7 and direction 0 are markers that no accepted line produces. The
  // second and third rows run the same line and differ only in visible, so the markers surviving
  // in the third proves that a refused fade-out leaves the running fade untouched.
  for (const Case& c : cases) {
    g_Fade = FadeState{};
    g_Fade.visible = c.visibleBefore;
    g_Fade.colour = 0x12345678u;
    g_Fade.duration = g_Fade.remaining = 7;
    EXPECT_EQ(Run(c.line), c.starts) << c.line;
    EXPECT_EQ(g_Fade.direction, c.direction) << c.line;
    EXPECT_EQ(g_Fade.colour, c.colour) << c.line;
    EXPECT_EQ(g_Fade.duration, c.time) << c.line;
    EXPECT_EQ(g_Fade.remaining, c.time) << c.line;
    // An accepted fade is visible at once, even the last row's fade-in, which begins from a hidden
    // state.
    if (c.starts) {
      EXPECT_EQ(g_Fade.visible, 1) << c.line;
      EXPECT_EQ(g_Fade.started, 0) << c.line;
    }
  }
}

// Both commands clamp at both ends, since a negative value turns an addition into a subtraction
// and the reverse. In the row with -2147483647 the exact result is 40 + 2147483647 = 2147483687,
// past the 32-bit signed maximum; a sum that wrapped would turn negative and end at 0 instead of
// 100.
TEST_F(StateCommandsTest, FeelingsStayWithin0To100AndOnlyCharacters0To10Have0ne) {
  struct Case {
    double before;
    const char* line;
    double after;
  } cases[] = {
      {95, "@[AddFeel chara=\"3\" value=\"10\"]", 100},
      {5, "@[SubFeel chara=\"3\" value=\"10\"]", 0},
      {50.7, "@[AddFeel chara=\"3\" value=\"1\"]", 51},  // cut to an integer first
      {50.7, "@[SubFeel chara=\"3\" value=\"1\"]", 49},
      {40, "@[AddFeel chara=\"3\" value=\"-60\"]", 0},
      {40, "@[SubFeel chara=\"3\" value=\"-2147483647\"]", 100},
      {40, "@[AddFeel chara=\"3\"]", 40},
  };
  for (const Case& c : cases) {
    SetFeel(3, c.before);
    EXPECT_TRUE(Run(c.line)) << c.line;
    EXPECT_EQ(Feel(3), c.after) << c.line;
  }
  // One index just past each end of the range. Refusal must also leave no flag behind, so
  // existence is checked rather than a value of 0.
  for (const char* line : {"@[AddFeel chara=\"11\" value=\"10\"]", "@[SubFeel chara=\"-1\" value=\"10\"]"}) {
    EXPECT_FALSE(Run(line)) << line;
    EXPECT_FALSE(engine.flags.IsFlagExist("E_S_Ally_Feel[11]"));
    EXPECT_FALSE(engine.flags.IsFlagExist("E_S_Ally_Feel[-1]"));
  }
  SetFeel(0, 30);
  EXPECT_TRUE(Run("@[AddFeel value=\"5\"]")) << "character 0 by default";
  EXPECT_EQ(Feel(0), 35);
}

// In the "spread" row 80 belongs to characters 2 and 4 and the first is taken, while 5 belongs to
// 5 and 7 and the last is taken. A base of 90 exceeds the highest feeling, 80, so the most liked
// becomes -1; the least liked ignores the base and stays 7.
TEST_F(StateCommandsTest, CheckFeelFindsTheFirstMostAndTheLastLeastLiked) {
  struct Case {
    const char* name;
    std::vector<double> feels;  // characters 1..10
    const char* line;
    int most, worst;
  } cases[] = {
      {"ten equal", {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, "@[CheckFeel most_chara=\"T_m\" worst_chara=\"T_w\"]", 1, 10},
      {"spread", {10, 80, 30, 80, 5, 60, 5, 20, 40, 70}, "@[CheckFeel most_chara=\"T_m\" worst_chara=\"T_w\"]", 2, 7},
      {"none reaches the base", {10, 80, 30, 80, 5, 60, 5, 20, 40, 70},
       "@[CheckFeel most_chara=\"T_m\" worst_chara=\"T_w\" base_value=\"90\"]", -1, 7},
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "@[CheckFeel most_chara=\"T_m\" worst_chara=\"T_w\"]", 1, 10},
  };
  for (const Case& c : cases) {
    for (int i = 1; i <= 10; ++i) SetFeel(i, c.feels[i - 1]);
    // At 100 this character would win every row if it were counted.
    SetFeel(0, 100);  // character 0 is never counted
    // No row expects 99, so a result that was never written shows up as a failure.
    engine.flags.SetTempFlagNum("T_m", 99);
    engine.flags.SetTempFlagNum("T_w", 99);
    EXPECT_TRUE(Run(c.line)) << c.name;
    EXPECT_EQ(engine.flags.GetTempFlagNum("T_m"), c.most) << c.name;
    EXPECT_EQ(engine.flags.GetTempFlagNum("T_w"), c.worst) << c.name;
  }
  // Results go by the name's prefix; a name without one is not written.
  EXPECT_TRUE(Run("@[CheckFeel most_chara=\"E_most\" worst_chara=\"plain\"]"));
  // The feelings are still the zeros of the last row, hence character 1.
  EXPECT_EQ(engine.flags.GetEventFlagNum("E_most"), 1);
  EXPECT_FALSE(engine.flags.IsFlagExist("plain"));
}

TEST_F(StateCommandsTest, SkillsAreLearnedAndAskedOnlyForAllies0To10) {
  // With the count at 10, number 12 lies beyond the ordinary skills. Its entry is marked learned,
  // yet the query below expects 0 for it.
  g_SkillCount = 10;
  // Ally 3: ordinary skills 4 (twice: the first entry decides) and 6, then special 12.
  g_AllySkills[3] = {{4, 1, 0}, {6, 2, 0}, {4, 3, 1}, {12, 0, 1}};
  g_AllySkills[10] = {{4, 1, 0}};
  struct Case {
    const char* line;
    bool accepted;
  } learn[] = {
      {"@[LearnSkill battleChara=\"3\" skillNo=\"6\"]", true},
      {"@[LearnSkill battleChara=\"3\" skillNo=\"7\"]", true},  // not in the list: nothing
      {"@[LearnSkill battleChara=\"11\" skillNo=\"4\"]", false},
      {"@[LearnSkill battleChara=\"-1\" skillNo=\"4\"]", false},
      {"@[LearnSkill battleChara=\"10\" skillNo=\"4\"]", true},
  };
  for (const Case& c : learn) EXPECT_EQ(Run(c.line), c.accepted) << c.line;
  // No line taught ally 3 skill 4; the lesson for ally 10 must not spill over to another list.
  EXPECT_EQ(g_AllySkills[3][0].learned, 0);
  EXPECT_EQ(g_AllySkills[3][1].learned, 1);
  EXPECT_EQ(g_AllySkills[10][0].learned, 1);

  struct Query {
    const char* line;
    const char* variable;
    int family;  // ScriptFlags::Family; -1: refused, nothing stored
    double value;
  } queries[] = {
      {"@[GetLearnedSkill battleChara=\"3\" skillNo=\"6\" variant=\"T_has\"]", "T_has", ScriptFlags::kTemp, 1},
      {"@[GetLearnedSkill battleChara=\"3\" skillNo=\"4\" variant=\"E_has\"]", "E_has", ScriptFlags::kEvent, 0},
      {"@[GetLearnedSkill battleChara=\"3\" skillNo=\"12\" variant=\"S_has\"]", "S_has", ScriptFlags::kSystem, 0},
      {"@[GetLearnedSkill battleChara=\"10\" skillNo=\"4\" variant=\"has\"]", "has", ScriptFlags::kTemp, 1},
      {"@[GetLearnedSkill battleChara=\"11\" skillNo=\"4\" variant=\"T_out\"]", "T_out", -1, 0},
      {"@[GetLearnedSkill battleChara=\"-5\" skillNo=\"4\" variant=\"T_out\"]", "T_out", -1, 0},
  };
  // These queries depend on the lessons above: skill 6 of ally 3 and skill 4 of ally 10 read 1
  // only because they were just learned. Skill 4 of ally 3 reads 0 although its second entry is
  // learned.
  for (const Query& q : queries) {
    EXPECT_EQ(Run(q.line), q.family >= 0) << q.line;
    if (q.family < 0) {
      EXPECT_FALSE(engine.flags.IsFlagExist(q.variable)) << q.line;
      continue;
    }
    // Looks directly into the expected family's store, so a value filed under another family
    // fails. The unprefixed "has" lands among the temporary flags, whereas CheckFeel drops such a
    // name.
    const FlagStore& store = engine.flags.Store(static_cast<ScriptFlags::Family>(q.family));
    ASSERT_TRUE(store.HasNum(q.variable)) << q.line;
    EXPECT_EQ(store.nums.at(q.variable), q.value) << q.line;
  }
}

TEST_F(StateCommandsTest, CheckDayComparesTodayAndItsTimeOfDay) {
  // The calendar is a global that the fixture doesn't restore, so this test puts the row back
  // itself. The checks in between are EXPECTs, which let a failing run still reach that last line.
  const DateRow saved = g_Calendar[20];
  g_Calendar[20] = {11, 4, 21, 3};
  engine.flags.SetEventFlagNum("E_COMMON_DATE_NO", 20);
  engine.flags.SetEventFlagNum("E_COMMON_TIME", 1);
  struct Case {
    const char* line;
    const char* variable;
    double expected;
  } cases[] = {
      {"@[CheckDay month=\"4\" day=\"21\" time=\"1\"]", "T_IsToday", 1},  // the year 11 by default
      {"@[CheckDay month=\"4\" day=\"21\"]", "T_IsToday", 0},             // daytime asked, night now
      {"@[CheckDay year=\"12\" month=\"4\" day=\"21\" time=\"1\" get_value=\"E_today\"]", "E_today", 0},
      {"@[CheckDay month=\"4\" day=\"21\" time=\"1\" get_value=\"E_today\"]", "E_today", 1},
  };
  for (const Case& c : cases) {
    // 7 is neither answer, so a 0 afterwards was really written by the command.
    engine.flags.SetFlagNum(c.variable, 7);
    EXPECT_TRUE(Run(c.line)) << c.line;
    EXPECT_EQ(engine.flags.GetFlagNum(c.variable), c.expected) << c.line;
  }
  g_Calendar[20] = saved;
}

// Accepted means a row exists and its handler returns true whatever the attributes; the flag named
// in them must not come into being.
TEST_F(StateCommandsTest, TheSevenCommandsWithoutEffectAreAccepted) {
  for (const char* name : {"SP_AutoShake", "SP_GetAutoShake", "SP_DispClock", "SP_GetDispClock", "SP_ScreenMostTop",
                           "SP_GetScreenMostTop", "ESc_TEST"})
    EXPECT_TRUE(Run(std::string("@[") + name + " value=\"1\" vovoder=\"T_x\"]")) << name;
  EXPECT_FALSE(engine.flags.IsFlagExist("T_x"));
}

}  // namespace
