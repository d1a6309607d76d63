// The adventure scene's answers to its scripts' messages: the status screen's values and
// texts, the pages of learned skills and of skills to learn, and the quest board, each
// with the bounds a script's wild arguments must not get past.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_sand_box.h"
#include "core/globals.h"
#include "gfx2d/layer_fixture.h"
#include "save/skill_table.h"
#include "script/event_main.h"
#include "script/window_registry.h"
#include "support/full_width_text.h"

namespace {

using testsupport::Fw;
using testsupport::Sp;

// A bare adventure scene on an engine of the test's own, driven without the main loop. A test
// writes arguments into the fast variables, sends messages and reads the answers from the same
// variables, from the PLN windows or from the flags. Nothing clears the fast variables between
// sends, so an argument that an answer may overwrite has to be set again.
class SandBoxMessages : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    savedEngine_ = g_EventMain;
    g_EventMain = &engine;
    scene = std::make_unique<C_SceneSandBox>();
    scene->engine = &engine;
    std::filesystem::create_directory("savedata");  // where the scene's end writes
    engine.SetScene(scene.get());
    // The skill lists, skill table and calendar are globals that outlive a test, so they are
    // emptied or saved here and put back in TearDown.
    for (auto& list : g_AllySkills) list.clear();
    savedSkills_ = g_SkillTable;
    savedSkillCount_ = g_SkillCount;
    std::memcpy(savedCalendar_, g_Calendar, sizeof savedCalendar_);
  }
  void TearDown() override {
    for (auto& list : g_AllySkills) list.clear();
    g_SkillTable = savedSkills_;
    g_SkillCount = savedSkillCount_;
    g_SubQuestList.clear();
    std::memcpy(g_Calendar, savedCalendar_, sizeof savedCalendar_);
    // The engine lets go of the scene before it is destroyed, so it holds no dangling pointer. The
    // global engine is put back only after that, so the scene's end still runs with the engine it
    // was built on.
    engine.SetScene(nullptr);
    scene.reset();
    g_EventMain = savedEngine_;
    LayerTest::TearDown();
  }
  // Replaces the queue and processes it once, in order. The queue is emptied afterwards because a
  // message can stop the processing early, and what was left would otherwise run with the next
  // send.
  void Send(std::initializer_list<const char*> messages) {
    scene->messageQueue.assign(messages.begin(), messages.end());
    scene->ProcMessage();
    scene->messageQueue.clear();
  }
  // Windows that can type: set up, a text area and a font.
  void PlainWindows(int from, int to) {
    // Both ends are included: 12 to 47 makes 36 windows. A failed assertion leaves only this
    // helper, not the test that called it.
    for (int p = from; p <= to; ++p) {
      SetupWindow(scene->windows, "PLN", p, "", 100, 20, 0, 0, false, false);
      SceneWindow* w = scene->FindWindow("PLN", p);
      w->SetTextArea(0, 0, 100, 20);
      w->SetFont(0, 16, "", 0);
      ASSERT_TRUE(w->hasTextRenderer) << p;
    }
  }
  std::string Pln(int page) {
    // A missing window gives "(none)", so a comparison with an empty text cannot pass just because
    // the window was not made.
    SceneWindow* w = scene->FindWindow("PLN", page);
    return w ? w->text : "(none)";
  }
  // Skills 0..n-1: their names "s<k>", one category, the given row groups, cost 2.
  void Skills(const std::vector<int>& groups, int category = 1) {
    // Replaces the whole table and keeps g_SkillCount in step with it. The row group goes into
    // shotCode: {10, 10, 10, 20, 30, 30} makes s0 to s2 one group, s3 the next, s4 and s5 the
    // last. The allies' lists refer to skills by index and are filled separately.
    g_SkillTable.assign(groups.size(), SkillRecord{});
    for (size_t k = 0; k < groups.size(); ++k) {
      std::snprintf(g_SkillTable[k].name, SkillRecord::kNameBytes, "s%zu", k);
      g_SkillTable[k].kind = category;
      g_SkillTable[k].shotCode = static_cast<int16_t>(groups[k]);
      g_SkillTable[k].learnCost = 2;
    }
    g_SkillCount = static_cast<int>(groups.size());
  }
  // A reference to the scene's own variables, so writing through it passes arguments and reading
  // gives answers.
  FastVars& F() { return scene->fastVars; }

  C_EventMain engine;
  std::unique_ptr<C_SceneSandBox> scene;

 private:
  C_EventMain* savedEngine_ = nullptr;
  std::vector<SkillRecord> savedSkills_;
  int savedSkillCount_ = 0;
  DateRow savedCalendar_[kCalendarDays];
};

TEST_F(SandBoxMessages, StatusLevelDigitsAndFullWidthTexts) {
  PlainWindows(12, 47);
  scene->pictures.AppendPlainPicture();
  scene->pictures.AppendPlainPicture();
  struct Case {
    int level;
    float u0, v0, u1, v1;
  };
  // A digit is 0.109375 wide in the picture, so 7 starts at 7 x 0.109375 = 0.765625 and 4 at
  // 0.4375. The 9 is the first of the next row, 0.171875 lower. Level 9 still shows a tens digit,
  // the 0 at the start of the first row.
  const Case cases[] = {{47, 0.765625f, 0.1875f, 0.4375f, 0.1875f}, {9, 0.0f, 0.359375f, 0.0f, 0.1875f}};
  for (const Case& c : cases) {
    engine.SetFlagNum("E_S_Ally_level[2]", c.level);
    F().ints[0] = 2;
    Send({"STATUS_GETPARAM"});
    LayerPage* ones = scene->pictures.PlainPicture(0)->Front();
    LayerPage* tens = scene->pictures.PlainPicture(1)->Front();
    EXPECT_FLOAT_EQ(ones->uvOffsetU, c.u0) << c.level;
    EXPECT_FLOAT_EQ(ones->uvOffsetV, c.v0) << c.level;
    EXPECT_FLOAT_EQ(tens->uvOffsetU, c.u1) << c.level;
    EXPECT_FLOAT_EQ(tens->uvOffsetV, c.v1) << c.level;
    EXPECT_FLOAT_EQ(ones->uvScaleU, 0.109375f);
    EXPECT_EQ(F().ints[25], c.level);
  }

  struct Value {
    const char* name;
    double value;
    int fast;        // its fast variable
    int shownValue;  // what the fast variable holds afterwards
    int window;
    std::string text;
  };
  // Numbers are padded in front to a fixed width: life and magic to three places, so 5 gets two
  // spaces and 42 one, while 1500 runs over and stays whole. The power and defence values have two
  // places and stop at 99, in the fast variable as well as in the window.
  const Value values[] = {
      {"E_S_Ally_nowHP[2]", 5, 9, 5, 12, Sp(2) + Fw("5")},
      {"E_S_Ally_maxHP[2]", 1500, 10, 1500, 13, Fw("1500")},  // life is not capped
      {"E_S_Ally_nowMP[2]", 42, 11, 42, 14, Sp(1) + Fw("42")},
      {"E_S_Ally_bPower[2]", 1500, 13, 99, 16, Fw("99")},
      {"E_S_Ally_bDefense[2]", 7, 14, 7, 17, Sp(1) + Fw("7")},
      {"E_S_Ally_bEnStop[2]", 12, 24, 12, 27, Fw("12")},
  };
  for (const Value& v : values) engine.SetFlagNum(v.name, v.value);
  engine.SetFlagNum("E_S_Ally_nowExp[2]", 345);
  // The ally number in ints[0] is still 2 from the level cases, as this message leaves it alone.
  Send({"STATUS_GETPARAM"});
  for (const Value& v : values) {
    EXPECT_EQ(F().ints[v.fast], v.shownValue) << v.name;
    EXPECT_EQ(Pln(v.window), v.text) << v.name;
  }
  // Experience is padded to eight places, so 345 gets five spaces.
  EXPECT_EQ(Pln(47), Sp(5) + Fw("345"));

  // A window the script made but gave no font takes no text: it could never type it, and
  // the scene would wait for it.
  SceneWindow* noFont = scene->FindWindow("PLN", 12);
  // The send before filled this window, so its text is emptied first; only then does an empty text
  // afterwards show that nothing was written. Window 13 is checked as well, since one window
  // without a font must not stop the ones after it.
  noFont->SetText("", 0);
  noFont->hasTextRenderer = false;
  Send({"STATUS_GETPARAM"});
  EXPECT_EQ(Pln(12), "");
  EXPECT_EQ(Pln(13), Fw("1500"));
}

TEST_F(SandBoxMessages, StatusListsTheFirstSixteenLearnedSkills) {
  PlainWindows(31, 46);
  Skills(std::vector<int>(22, 0));
  // Skills 0 to 19 are learned, 20 and 21 are not. The screen has sixteen windows, 31 to 46, so
  // ints[28] reports the 16 names listed and ints[30] all 20 learned.
  for (int k = 0; k < 22; ++k) g_AllySkills[0].push_back({k, 0, static_cast<uint8_t>(k < 20 ? 1 : 0)});
  // An ally number before or past the party reads the leader.
  for (int ally : {0, -1, 11}) {
    F().ints[0] = ally;
    Send({"STATUS_GETPARAM"});
    EXPECT_EQ(F().ints[28], 16) << ally;
    EXPECT_EQ(F().ints[30], 20) << ally;
    EXPECT_EQ(F().strs[15], "s15");
    EXPECT_EQ(Pln(46), "s15");
  }
}

TEST_F(SandBoxMessages, LearnedSkillPages) {
  PlainWindows(31, 40);
  Skills(std::vector<int>(8, 0));
  struct Case {
    const char* what;
    std::vector<int> learned;
    int ally, perPage, page;
    std::vector<std::string> names;  // FS[0..perPage-1]
  };
  // Pages count learned skills, not places in the list. With skill 1 not learned the learned ones
  // are 0, 2, 3, 4, 5, 6, 7, so page 1 of five starts at the sixth of them, s6, and holds two
  // names.
  const Case cases[] = {
      {"the sixth learned on", {1, 0, 1, 1, 1, 1, 1, 1}, 0, 5, 1, {"s6", "s7", "", "", ""}},
      {"first page", {1, 0, 1, 1, 1, 1, 1, 1}, 0, 5, 0, {"s0", "s2", "s3", "s4", "s5"}},
      // Too few learned for the page: nothing, never the names of the page before.
      {"past the learned ones", {1, 1, 1, 0, 0, 0, 0, 0}, 0, 5, 1, {"", "", "", "", ""}},
      {"negative ally reads the leader", {1, 0, 0, 0, 0, 0, 0, 0}, -4, 2, 0, {"s0", ""}},
  };
  for (const Case& c : cases) {
    g_AllySkills[0].clear();
    for (int k = 0; k < 8; ++k) g_AllySkills[0].push_back({k, 0, static_cast<uint8_t>(c.learned[k])});
    // Every slot starts with a leftover name, so an empty one afterwards proves that the message
    // blanked it.
    for (auto& s : F().strs) s = "old";
    F().ints[0] = c.ally;
    F().ints[1] = c.perPage;
    F().ints[2] = c.page;
    Send({"STATUS_DISPLEARNEDSKILLNAME"});
    std::vector<std::string> got(F().strs, F().strs + c.perPage);
    EXPECT_EQ(got, c.names) << c.what;
    int listed = 0;
    for (const std::string& n : c.names) listed += !n.empty();
    EXPECT_EQ(F().ints[28], listed) << c.what;
    EXPECT_EQ(Pln(31), c.names[0]) << c.what;
  }

  // A page past the list stops the frame's answers; a page size past the fast variables
  // is refused and the answers go on.
  F().ints[0] = 0;
  // Page 2 of five starts at entry 10, past the eight skills in the list. Page 1 with three
  // learned starts at entry 5, still inside the list, and that is why it gave blanks instead of
  // stopping.
  F().ints[1] = 5;
  F().ints[2] = 2;
  F().strs[0] = "untouched";
  Send({"STATUS_DISPLEARNEDSKILLNAME", "REQUEST_REGISTREQUESTDATA"});
  EXPECT_EQ(F().strs[0], "untouched");
  EXPECT_EQ(F().ints[0], 0);  // the ally, not the board's size: the board was never built
  F().ints[0] = 0;
  F().ints[1] = 500;
  F().ints[2] = 0;
  // One quest in the list makes the board's size 1, which differs from the ally number 0 and so
  // shows that the second message was answered.
  g_SubQuestList.push_back(SubQuestDef{});
  Send({"STATUS_DISPLEARNEDSKILLNAME", "REQUEST_REGISTREQUESTDATA"});
  EXPECT_EQ(F().strs[0], "untouched");
  EXPECT_EQ(F().ints[0], 1);
}

// Groups A (three skills), B (one) and C (two) of category 1, nothing learned, every cost
// 2, 5 points, two rows a page.
class LearningPage : public SandBoxMessages {
 protected:
  void SetUp() override {
    SandBoxMessages::SetUp();
    // The order matters: the copy message takes the ally's list as it is at that moment into a
    // work list. Selections change that work list until STATUS_REFLECT_LEARNSKILL writes it back,
    // so table, list and points must be in place before it is sent.
    Skills({10, 10, 10, 20, 30, 30});
    for (int k = 0; k < 6; ++k) g_AllySkills[0].push_back({k, 0, 0});
    engine.flags.SetTempFlagNum("T_NowStatus_Bonus", 5);
    Send({"STATUS_COPY_LEARNSKILL"});
  }
  struct Page {
    std::vector<std::string> names;
    std::vector<int> states, indices;
    double pagesAfter;
  };
  // Asks for one page of category 1. The answer is three slots a row: names in strs, states from
  // ints[0], and the work indices right behind the states. With two rows the states are ints[0] to
  // ints[5] and the indices ints[6] to ints[11], so the answer covers the arguments and each call
  // sets them anew.
  Page Get(int page, int rows = 2) {
    F().ints[1] = 1;
    F().ints[2] = rows;
    F().ints[3] = page;
    Send({"STATUS_GETCHARA_LEARNSKILL"});
    Page p;
    for (int k = 0; k < 3 * rows && k < FastVars::kCount; ++k) {
      p.names.push_back(F().strs[k]);
      p.states.push_back(F().ints[k]);
      if (3 * rows + k < FastVars::kCount) p.indices.push_back(F().ints[3 * rows + k]);
    }
    p.pagesAfter = F().nums[0];
    return p;
  }
  // Learns or takes back one entry of the work list, paying or returning its cost in points. When
  // taking back, next1 and next2 ask for the entries at index + 1 and index + 2 to go with it.
  void Select(int index, bool learn, int next1 = 0, int next2 = 0) {
    F().ints[0] = index;
    F().ints[1] = learn ? 1 : 0;
    F().ints[2] = next1;
    F().ints[3] = next2;
    Send({"STATUS_LEARNSKILL_SELNO"});
  }
};

TEST_F(LearningPage, RowsOfThreeLearnedFromLeftToRight) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> selections;  // work index, learn
    int page;
    std::vector<std::string> names;
    std::vector<int> states;
    double pagesAfter;
  };
  // States: -1 is an empty slot, 0 cannot be learned now, 1 can be, 2 was chosen on this screen. A
  // skill needs the one to its left learned and enough points. With 5 points, A1 and A2 leave 5 -
  // 2 - 2 = 1, so both A3 and B1 drop to 0 at cost 2.
  const Case cases[] = {
      {"page 0", {}, 0, {"s0", "s1", "s2", "s3", "", ""}, {1, 0, 0, 1, -1, -1}, 1},
      {"page 1", {}, 1, {"s4", "s5", "", "", "", ""}, {1, 0, -1, -1, -1, -1}, 0},
      // A1 learned now (not before): A2 may follow.
      {"after learning A1", {{0, true}}, 0, {"s0", "s1", "s2", "s3", "", ""}, {2, 1, 0, 1, -1, -1}, 1},
      // One point left: nothing affordable.
      {"A1, A2 learned", {{0, true}, {1, true}}, 0, {"s0", "s1", "s2", "s3", "", ""}, {2, 2, 0, 0, -1, -1}, 1},
  };
  for (const Case& c : cases) {
    // The points are a flag outside the work list, so each case sets them back to 5 as well as
    // resetting the list.
    engine.flags.SetTempFlagNum("T_NowStatus_Bonus", 5);
    Send({"STATUS_RESET_LEARNSKILL"});
    for (const auto& [index, learn] : c.selections) Select(index, learn);
    Page p = Get(c.page);
    EXPECT_EQ(p.names, c.names) << c.what;
    EXPECT_EQ(p.states, c.states) << c.what;
    EXPECT_EQ(p.pagesAfter, c.pagesAfter) << c.what;
  }
  EXPECT_EQ(Get(0).indices, (std::vector<int>{0, 1, 2, 3, -1, -1}));

  // Taking back A1 with the one after it returns both costs.
  engine.flags.SetTempFlagNum("T_NowStatus_Bonus", 5);
  Send({"STATUS_RESET_LEARNSKILL"});
  Select(0, true);
  Select(1, true);
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_NowStatus_Bonus"), 1);
  // Without the flag for the next entry A2 would be left learned with nothing before it. Both
  // costs come back: 1 + 2 + 2 = 5.
  Select(0, false, 1);
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_NowStatus_Bonus"), 5);
  EXPECT_EQ(Get(0).states, (std::vector<int>{1, 0, 0, 1, -1, -1}));
  // Indices past the work list (z + 1 and z + 2 of the last entry) are passed over.
  Select(5, true);
  Select(5, false, 1, 1);
  Select(99, true);
  Select(-1, true);
  // The points end where they began: whatever entry 5 took it gave back, and entries 6, 7, 99 and
  // -1 neither cost nor return anything.
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_NowStatus_Bonus"), 5);

  // Reflected, ally 0 has what the screen chose, mirrored in its variables.
  Select(3, true);
  Send({"STATUS_REFLECT_LEARNSKILL"});
  EXPECT_EQ(g_AllySkills[0][3].learned, 1);
  EXPECT_EQ(engine.GetFlagNum("E_SKL_Able_Cha0_Learn[3]"), 1);
  EXPECT_EQ(engine.GetFlagNum("E_SKL_Able_Cha0_Learn[0]"), 0);
  // Learned before the screen opened and still learned: state 3.
  EXPECT_EQ(Get(1).states[0], 1);
  // No new copy is sent in between, so reflecting is what turns a skill chosen on this screen into
  // one learned before it.
  EXPECT_EQ(Get(0).states[3], 3);
}

TEST_F(LearningPage, ALongGroupGoesOnInTheNextRowAndWildRowCountsAreRefused) {
  Skills({10, 10, 10, 10, 10});
  g_AllySkills[0].clear();
  for (int k = 0; k < 5; ++k) g_AllySkills[0].push_back({k, 0, 0});
  // The work list still holds the six skills of SetUp; without a new copy the pages would be built
  // from those. Five skills of one group then fill a row of three and a row of two, one row a
  // page.
  Send({"STATUS_COPY_LEARNSKILL"});
  Page p = Get(0, 1);
  EXPECT_EQ(p.names, (std::vector<std::string>{"s0", "s1", "s2"}));
  EXPECT_EQ(p.pagesAfter, 1);
  EXPECT_EQ(Get(1, 1).names, (std::vector<std::string>{"s3", "s4", ""}));
  // Rows whose slots and indices would not fit the fast variables: nothing is written.
  for (int rows : {21, 0, -3}) {
    // 21 rows would need 63 states and 63 indices, 126 whole-number variables. The marker text
    // shows that a refused count leaves the slots as they were.
    F().strs[0] = "kept";
    F().ints[1] = 1;
    F().ints[2] = rows;
    F().ints[3] = 0;
    Send({"STATUS_GETCHARA_LEARNSKILL"});
    EXPECT_EQ(F().strs[0], "kept") << rows;
  }
}

// ---- the quest board ----

SubQuestDef Quest(const std::string& name, int start = 0, int period = -1) {
  // By default a quest starts on day 0, has no last day (period -1) and carries no conditions, so
  // a test adds only the limits it is about.
  SubQuestDef d;
  d.name = name;
  d.startDay = start;
  d.period = period;
  d.newMarkFlag = "E_ChkNew_Sub_" + name;
  return d;
}

TEST(QuestConditions, Operators) {
  // Equality has a tolerance: 3.0005 equals 3, 3.002 does not. An operator that is not recognised,
  // such as "=>" or an empty one, counts as fulfilled, even for 1 against 9.
  const struct {
    double x;
    const char* op;
    double value;
    bool holds;
  } cases[] = {{3.0005, "==", 3, true}, {3.002, "==", 3, false}, {3.002, "!=", 3, true}, {2, "<", 3, true},
               {3, "<", 3, false},      {4, "<", 3, false},      {3, ">=", 3, true},     {3, "<=", 2, false},
               {5, ">", 4, true},       {1, "=>", 9, true},      {1, "", 9, true}};
  for (const auto& c : cases) EXPECT_EQ(QuestConditionHolds(c.x, c.op, c.value), c.holds) << c.x << c.op << c.value;
}

TEST_F(SandBoxMessages, QuestBoardDaysErasedAndAppearing) {
  // The period counts days after the first and includes the last: start 10 and period 5 cover days
  // 10 to 15, so the quest is gone on day 16 while the open one stays.
  SubQuestDef windowed = Quest("windowed", 10, 5);
  SubQuestDef open = Quest("open", 10, -1);
  SubQuestDef erased = Quest("erased");
  erased.eraseFlags = {"E_gone"};
  SubQuestDef hidden = Quest("hidden");
  // The three lists belong together by index: name, operator and value at one place form one
  // condition.
  hidden.appearNames = {"E_heard"};
  hidden.appearOps = {">="};
  hidden.appearValues = {1};
  g_SubQuestList = {windowed, open, erased, hidden};
  struct Case {
    int day;
    double gone, heard;
    std::vector<std::string> board;
  };
  const Case cases[] = {
      {9, 0, 0, {"erased"}},
      {10, 0, 0, {"windowed", "open", "erased"}},
      {15, 1, 0, {"windowed", "open"}},
      {16, 0, 1, {"open", "erased", "hidden"}},
  };
  for (const Case& c : cases) {
    engine.SetFlagNum("E_COMMON_DATE_NO", c.day);
    engine.SetFlagNum("E_gone", c.gone);
    engine.SetFlagNum("E_heard", c.heard);
    // The board is built anew from the list at each send, in the list's order, so a quest can
    // leave it and return as the day and the flags change.
    Send({"REQUEST_REGISTREQUESTDATA"});
    std::vector<std::string> names;
    for (const SubQuestDef& d : scene->questBoard) names.push_back(d.name);
    EXPECT_EQ(names, c.board) << c.day;
    EXPECT_EQ(F().ints[0], static_cast<int>(c.board.size()));
  }
}

TEST_F(SandBoxMessages, QuestBoardPagesAndDetails) {
  for (int k = 0; k < 7; ++k) {
    SubQuestDef d = Quest("q" + std::to_string(k));
    d.type = k == 0 ? 0 : 1;
    d.description = "about " + d.name;
    d.startFile = "sub_" + d.name + ".evt";
    d.startLabel = "*start";
    // Unlike an appearing condition, a failed one of these keeps the quest on the board and only
    // marks it as not takeable. The flag is not set, so "> 0" fails.
    if (k == 6) {
      d.ableNames = {"E_never"};
      d.ableOps = {">"};
      d.ableValues = {0};
    }
    g_SubQuestList.push_back(d);
  }
  // Quest 1 starts on day 30 and runs for 10, so its last day is row 40, whose 5 and 11 appear in
  // the date text. A quest without a last day, or with one beyond the calendar, shows the dashes
  // of noDate instead.
  g_Calendar[40] = {26, 5, 11, 1};
  g_SubQuestList[1].startDay = 30;
  g_SubQuestList[1].period = 10;
  g_SubQuestList[2].startDay = 0;
  g_SubQuestList[2].period = 400;  // past the calendar
  engine.SetFlagNum("E_COMMON_DATE_NO", 30);
  Send({"REQUEST_REGISTREQUESTDATA"});
  ASSERT_EQ(scene->questBoard.size(), 7u);
  // Pages are built from the board as it was registered, whatever a reset of the side
  // quests does to the list meanwhile.
  g_SubQuestList.clear();

  struct Case {
    int page, perPage;
    std::string names, kinds, dates;
    std::vector<int> able;
    double count;
  };
  const std::string noDate = "\x81\x7C\x81\x7C\x81\x7C";
  const std::string main = "\x83\x81\x83\x43\x83\x93", sub = "\x83\x54\x83\x75";
  // Names, kinds and dates are joined by line breaks with none at the end. Page 2 of three starts
  // at entry 6 and holds only q6; its unused slots are set to 0. A page past the board gives empty
  // texts and a count of 0.
  const Case cases[] = {
      {0, 3, "q0\nq1\nq2", main + "\n" + sub + "\n" + sub, noDate + "\n" + Fw("5") + "\x81\x5E" + Fw("11") + "\n" + noDate,
       {1, 1, 1}, 3},
      {2, 3, "q6", sub, noDate, {0, 0, 0}, 1},
      {1, 2, "q2\nq3", sub + "\n" + sub, noDate + "\n" + noDate, {1, 1}, 2},
      {5, 3, "", "", "", {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // The filler 7 shows that unused slots are really cleared. The first two are then replaced by
    // the page and its size, which the answer overwrites in turn.
    for (int k = 0; k < c.perPage; ++k) F().ints[k] = 7;
    F().ints[0] = c.page;
    F().ints[1] = c.perPage;
    Send({"REQUEST_SETREQUESTDATA"});
    EXPECT_EQ(F().strs[0], c.names) << c.page;
    EXPECT_EQ(F().strs[1], c.kinds) << c.page;
    EXPECT_EQ(F().strs[2], c.dates) << c.page;
    EXPECT_EQ(std::vector<int>(F().ints, F().ints + c.perPage), c.able) << c.page;
    EXPECT_EQ(F().nums[0], c.count) << c.page;
  }
  const std::string takeable = "\x8E\xF3\x92\x8D\x89\xC2\x94\x5C", notTakeable = "\x8E\xF3\x92\x8D\x95\x73\x89\xC2";
  // The last case asked for an empty page, so the page with q6 is requested again before its texts
  // are checked.
  F().ints[0] = 2;
  F().ints[1] = 3;
  Send({"REQUEST_SETREQUESTDATA"});
  EXPECT_EQ(F().strs[3], notTakeable);
  EXPECT_EQ(F().subStrs[0], "New");

  // The details of one entry clear its "New"; an entry number of n (the next page's
  // first) or past the board writes nothing.
  struct Detail {
    int page, perPage, entry;
    const char* name;  // null: nothing written
  };
  // The entry is checked against the page size as well as the board: entry 3 of page 1 would be 1
  // x 3 + 3 = 6, which exists, yet it is refused. Entry 1 of page 2 would be 7, past the seven
  // quests.
  const Detail details[] = {{0, 3, 1, "q1"}, {1, 3, 3, nullptr}, {2, 3, 1, nullptr}, {0, 3, -1, nullptr}, {2, 3, 0, "q6"}};
  for (const Detail& d : details) {
    F().strs[0] = "unchanged";
    F().ints[0] = d.page;
    F().ints[1] = d.perPage;
    F().ints[2] = d.entry;
    Send({"REQUEST_SETREQUESTONEDATA"});
    EXPECT_EQ(F().strs[0], d.name ? d.name : "unchanged") << d.page << " " << d.entry;
  }
  // The flag is 1 once the details have been read, so "New" stands for a flag still at 0.
  EXPECT_EQ(engine.GetFlagNum("E_ChkNew_Sub_q1"), 1);
  EXPECT_EQ(engine.GetFlagNum("E_ChkNew_Sub_q3"), 0);
  F().ints[0] = 0;
  F().ints[1] = 3;
  F().ints[2] = 1;
  Send({"REQUEST_SETREQUESTONEDATA"});
  EXPECT_EQ(F().strs[1], "\x83\x54\x83\x75\x83\x4E\x83\x47\x83\x58\x83\x67");
  EXPECT_EQ(F().strs[3], "about q1");
  EXPECT_EQ(F().strs[4], "sub_q1.evt");
  EXPECT_EQ(F().strs[5], "*start");
  // This is now whether the quest can be taken, written over the page number, so the page is set
  // again before the next message.
  EXPECT_EQ(F().ints[0], 1);
  F().ints[0] = 0;
  F().ints[1] = 3;
  Send({"REQUEST_SETREQUESTDATA"});
  // Only q1 has lost its mark on this page; q0 and q2 were not opened.
  EXPECT_EQ(std::vector<std::string>(F().subStrs, F().subStrs + 3), (std::vector<std::string>{"New", "", "New"}));
  EXPECT_EQ(F().strs[3], takeable + "\n" + takeable + "\n" + takeable);
}

TEST_F(SandBoxMessages, SettingsMessages) {
  engine.flags.SetSystemFlagNum("S_3D_Volume_SE", 64.7);
  engine.flags.SetSystemFlagNum("S_3D_Volume_VOICE", 30);
  Send({"GET_CONFDATA"});
  // The fraction is cut off, not rounded: 64.7 gives 64.
  EXPECT_EQ(F().ints[1], 64);
  EXPECT_EQ(F().ints[2], 30);
  EXPECT_EQ(F().ints[4], g_WindowMode);
  // The link is 0 while the settings are open and goes back to -1 when END_CONFDATA closes them.
  EXPECT_EQ(scene->liveVolumeLink, 0);
  Send({"EFFECT_ON", "END_CONFDATA"});
  EXPECT_EQ(scene->liveVolumeLink, -1);
  EXPECT_EQ(engine.flags.GetSystemFlagStr("S_IsSkipEffect"), "t");
  // Sent after the settings were closed: the effect switch does not depend on their being open.
  Send({"EFFECT_OFF"});
  EXPECT_EQ(engine.flags.GetSystemFlagStr("S_IsSkipEffect"), "f");
}

}  // namespace
