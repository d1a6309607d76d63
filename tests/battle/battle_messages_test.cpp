// The battle's answers to its scripts' messages: which messages each battle state takes,
// the menus they open and what the menus find in the fast variables (the status page,
// the learned-skill pages, the skill list's size, the menus' place at the mouse), the
// party's orders, and the info windows dimmed while an order waits for its target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene_game_dummy.h"
#include "battle_ui_scope.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "gfx2d/texture_fact.h"
#include "gfx2d/window_layer.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "script/window_registry.h"
#include "support/engine_state.h"
#include "support/event_main_fixture.h"
#include "support/full_width_text.h"
#include "support/null_device.h"

namespace {

using testsupport::Fw;
using testsupport::Sp;

// Each test queues messages with Send and reads the answer back from the battle's own fields, from
// the fast variables and from the temporary flag T_Menu. The menu scripts written in SetUp are
// what set that flag.
class BattleMessagesTest : public EngineTest {
 protected:
  // The base sets up the engine, then the UI scope is made, and only then the battle, which
  // TearDown takes down in the opposite order. The mouse starts at 0, 0 with no events, so no test
  // inherits a press.
  void SetUp() override {
    EngineTest::SetUp();
    ui_ = std::make_unique<battletest::BattleUiScope>();
    g_MouseX = g_MouseY = 0;
    g_MouseEvents = 0;
    battle = std::make_unique<C_SceneGame_Dummy>();
    // The tests index partyPool directly through Party, so the pools are made before any slot is
    // touched.
    battle->CreatePools();
    // Every menu file says where it was entered.
    for (const char* file : {"RightMenu.evt", "RightMenu_sub.evt", "CharaMenu_3D.evt", "CharaMenu_sub_3D.evt",
                             "CharaMenu_sub_sub_3D.evt", "StatusMenu.evt", "ConfMenu.evt"}) {
      // Each file gets the same seven labels, so a menu opened at the wrong label still leaves a
      // readable value in T_Menu. Opening StatusMenu.evt at *lbl_Init, for example, leaves
      // "StatusMenu.evt*lbl_Init".
      std::vector<std::string> lines;
      for (const char* label : {"*lbl_Init", "*lbl_Destroy", "*lbl_INSTRUCT_Init", "*lbl_SKILLUSE_Init",
                                "*lbl_SPECIAL_Init", "*lbl_SKILL_USE_Init", "*lbl_SPECIAL_USE_Init"}) {
        lines.push_back(label);
        lines.push_back(std::string("ScSetFlag(\"T_Menu\", \"") + file + label + "\")");
        // The wait holds the script at its label. Without it the script would run on into the next
        // label and overwrite T_Menu.
        lines.push_back("@[WaitClick]");
      }
      WriteLines(file, lines);
    }
  }
  // Members are destroyed in reverse order of declaration, which would end ui_ before battle. The
  // explicit resets make the battle go first, while the UI scope still exists.
  void TearDown() override {
    battle.reset();
    // This buffer is a global, so a file name left in it would carry over into the next test.
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    ui_.reset();
    g_MouseEvents = 0;
    EngineTest::TearDown();
  }
  // Runs a single ProcMessage over the given queue and returns its result: -1 when the battle
  // simply goes on, 2 for a restart, 0 for the battle's end. Some answers stop early, so whatever
  // is left in the queue is dropped afterwards.
  int Send(std::vector<std::string> messages) {
    battle->messageQueue = std::move(messages);
    const int r = battle->ProcMessage();
    battle->messageQueue.clear();
    return r;
  }
  std::string Menu() { return engine->flags.GetTempFlagStr("T_Menu"); }
  // Plain windows that can type.
  void PlainWindows(int from, int to) {
    // Both ends of the range are included. The ASSERT leaves only this helper when it fails, not
    // the calling test, which then goes on with fewer windows.
    for (int p = from; p <= to; ++p) {
      SetupWindow(battle->windows, "PLN", p, "", 100, 20, 0, 0, false, false);
      SceneWindow* w = battle->FindWindow("PLN", p);
      w->SetTextArea(0, 0, 100, 20);
      w->SetFont(0, 16, "", 0);
      ASSERT_TRUE(w->hasTextRenderer) << p;
    }
  }
  std::string Pln(int page) {
    // A missing window gives "(none)", so a wrong page number fails as a text mismatch and not as
    // a null access.
    SceneWindow* w = battle->FindWindow("PLN", page);
    return w ? w->text : "(none)";
  }
  // Skills named by the given texts, one learned entry each for the unit.
  void LearnedSkills(C_ZikiPty& u, const std::vector<std::string>& names, int passiveFrom = 1000) {
    // The table is replaced as a whole, and entry k is numbered k and costs k + 1, so the first
    // skill costs 1. Entries from passiveFrom on get kind 7; the default of 1000 lies past the
    // lists used here and leaves them all at kind 0.
    g_SkillTable.assign(names.size(), SkillRecord{});
    u.learnedSkills.clear();
    for (size_t k = 0; k < names.size(); ++k) {
      // A name too long for the record is cut to fit, with its terminating zero kept.
      std::snprintf(g_SkillTable[k].name, SkillRecord::kNameBytes, "%s", names[k].c_str());
      g_SkillTable[k].number = static_cast<int16_t>(k);
      g_SkillTable[k].mpCost = static_cast<int8_t>(k + 1);
      g_SkillTable[k].kind = static_cast<int>(k) >= passiveFrom ? 7 : 0;
      u.learnedSkills.push_back({static_cast<int32_t>(k), 0, 1});
    }
    // The count is kept equal to the table's size, since the two are separate globals.
    g_SkillCount = static_cast<int32_t>(names.size());
  }
  // Only the kind is set; the slot's other values stay as they were. Slot and kind are
  // independent: Party(2, 3) puts kind 3 in slot 2.
  C_ZikiPty& Party(int slot, int kind) {
    C_ZikiPty& u = battle->partyPool[slot];
    u.kind = kind;
    return u;
  }
  FastVars& F() { return battle->fastVars; }

  std::unique_ptr<C_SceneGame_Dummy> battle;

 private:
  std::unique_ptr<battletest::BattleUiScope> ui_;
};

// Each row sets state, mode and item afresh and then compares all three with ProcMessage's result.
// As menuItem starts at -1, an itemAfter of -1 means that no answer chose an item.
TEST_F(BattleMessagesTest, EachStateTakesItsOwnMessagesInOrder) {
  struct Case {
    const char* name;
    int32_t state, mode;
    std::vector<std::string> messages;
    int result;
    int32_t stateAfter, modeAfter, itemAfter;
  };
  // The same message can end differently by state: END_BATTLESTATUS clears the mode in both menus,
  // but leaves item 5 in the character menu and item 0 in the right menu.
  const Case cases[] = {
      {"the right menu's cancel goes back to the battle", kBattleRightMenu, 5, {"ALLMENU_SEL_CANCEL"}, -1,
       kBattleRunning, -1, -1},
      {"right-menu messages only in the right menu", kBattleRunning, -1, {"ALLMENU_SEL_STATUS", "ALLMENU_SEL_ATTACK"},
       -1, kBattleRunning, -1, -1},
      {"and not in the character menu", kBattleCharaMenu, -1, {"ALLMENU_SEL_CANCEL"}, -1, kBattleCharaMenu, -1, -1},
      {"character-menu messages not in the right menu", kBattleRightMenu, -1, {"CHARAMENU_SEL_CANCEL"}, -1,
       kBattleRightMenu, -1, -1},
      {"the character menu's cancel", kBattleCharaMenu, 17, {"CHARAMENU_SEL_CANCEL"}, -1, kBattleRunning, -1, -1},
      {"none while its status page is open", kBattleCharaMenu, 16, {"CHARAMENU_SEL_CANCEL"}, -1, kBattleCharaMenu,
       16, -1},
      {"the common ones in every state", kBattleCharaMenu, 16, {"END_BATTLESTATUS"}, -1, kBattleCharaMenu, -1, 5},
      {"the status page closed over the right menu", kBattleRightMenu, 5, {"END_BATTLESTATUS"}, -1,
       kBattleRightMenu, -1, 0},
      {"the party's move order", kBattleRightMenu, -1, {"ALLMENU_SEL_MOVE"}, -1, kBattleCharaMenu, 13, -1},
      {"a restart is answered after the rest", kBattleRightMenu, -1, {"ALLMENU_SEL_RESTART", "ALLMENU_SEL_CANCEL"},
       2, kBattleRunning, -1, -1},
      {"the battle's end leaves the rest unanswered", kBattleRightMenu, -1, {"END_BATTLE", "ALLMENU_SEL_CANCEL"}, 0,
       kBattleRightMenu, -1, -1},
      // A page past the list stops the frame's answers; the restart asked for before it
      // still stands.
      {"a page past the list keeps the restart", kBattleRightMenu, -1,
       {"ALLMENU_SEL_RESTART", "STATUS_DISPLEARNEDSKILLNAME", "ALLMENU_SEL_CANCEL"}, 2, kBattleRightMenu, -1, -1},
      {"a skill set goes back to the list", kBattleCharaMenu, 24, {"CHARAMENU_SKILL_SET"}, -1, kBattleCharaMenu, 27,
       7},
      {"an instruction menu closed", kBattleCharaMenu, 15, {"CHARAMENU_INSTRUCT_CALCEL"}, -1, kBattleCharaMenu, 23,
       5},
  };
  Party(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle->battleState = c.state;
    battle->menuMode = c.mode;
    battle->menuItem = -1;
    // The page's size and number are passed in fast variables, not in the message, so they must be
    // in place before Send.
    F().ints[1] = 5;  // page size 5, page 0: past an empty list
    F().ints[2] = 0;
    EXPECT_EQ(Send(c.messages), c.result);
    EXPECT_EQ(battle->battleState, c.stateAfter);
    EXPECT_EQ(battle->menuMode, c.modeAfter);
    EXPECT_EQ(battle->menuItem, c.itemAfter);
  }
}

TEST_F(BattleMessagesTest, TheMenusOpenTheirFilesAtTheirLabels) {
  struct Case {
    int32_t state;
    const char* message;
    const char* menu;
    int32_t mode, item;
  };
  // Mode and item are separate numbers. The status page, for instance, is mode 5 with item 4 from
  // the right menu, but mode 16 with item 15 from the character menu.
  const Case cases[] = {
      {kBattleRightMenu, "ALLMENU_SEL_STATUS", "StatusMenu.evt*lbl_Init", 5, 4},
      {kBattleRightMenu, "ALLMENU_SEL_INSTRUCT", "RightMenu_sub.evt*lbl_INSTRUCT_Init", 1, 1},
      {kBattleRightMenu, "ALLMENU_SEL_CONF", "ConfMenu.evt*lbl_Init", 3, 2},
      {kBattleCharaMenu, "CHARAMENU_SEL_INSTRUCT", "CharaMenu_sub_3D.evt*lbl_INSTRUCT_Init", 15, 6},
      {kBattleCharaMenu, "CHARAMENU_SEL_STATUS", "StatusMenu.evt*lbl_Init", 16, 15},
      {kBattleCharaMenu, "CHARAMENU_SEL_SKILLCHARA", "CharaMenu_sub_3D.evt*lbl_SKILLUSE_Init", 17, 7},
      {kBattleCharaMenu, "CHARAMENU_SEL_SPECIALCHARA", "CharaMenu_sub_3D.evt*lbl_SPECIAL_Init", 18, 11},
      {kBattleCharaMenu, "CHARAMENU_SKILL_USE", "CharaMenu_sub_sub_3D.evt*lbl_SKILL_USE_Init", 24, 8},
      {kBattleCharaMenu, "CHARAMENU_SPECIAL_USE", "CharaMenu_sub_sub_3D.evt*lbl_SPECIAL_USE_Init", 28, 12},
  };
  // The character menu's messages act on menuUnit. Its kind, 3, differs from its slot, 2, so the
  // check on ints[0] below can tell which of the two was passed on.
  battle->menuUnit = &Party(2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Two rows expect the same status menu text, so the flag is emptied first. A message that
    // opens nothing then can't pass on an earlier row's value.
    engine->flags.SetTempFlagStr("T_Menu", "");
    battle->battleState = c.state;
    // The row before leaves its own mode behind, and an open page such as mode 16 can keep
    // character-menu messages from being answered.
    battle->menuMode = -1;
    Send({c.message});
    EXPECT_EQ(Menu(), c.menu);
    EXPECT_EQ(battle->menuMode, c.mode);
    EXPECT_EQ(battle->menuItem, c.item);
  }
  // Where the status menu goes back to, and whose page it shows.
  battle->menuMode = -1;
  // The battle is still in the character menu's state from the table's last row, so only the mode
  // had to be cleared.
  Send({"CHARAMENU_SEL_STATUS"});
  EXPECT_EQ(F().strs[19], "CharaMenu_3D.evt");
  EXPECT_EQ(F().ints[0], 3) << "the menu unit's kind";

  // Here ints[0] is a switch between the hero and the others, not a kind: the hero gives 0 and a
  // unit of kind 3 gives 1. The status page above puts the kind itself, 3, in the same variable.
  battle->OpenCharaMenu(&Party(1, 0));
  EXPECT_EQ(Menu(), "CharaMenu_3D.evt*lbl_Init");
  EXPECT_EQ(battle->battleState, kBattleCharaMenu);
  EXPECT_EQ(battle->menuUnit, &battle->partyPool[1]);
  EXPECT_EQ(F().ints[0], 0) << "the hero's menu";
  battle->OpenCharaMenu(&Party(2, 3));
  EXPECT_EQ(F().ints[0], 1);
}

TEST_F(BattleMessagesTest, TheStatusPageShowsTheUnitsValuesInFullWidthColumns) {
  // The pages cover the value windows 12 to 17 and 27 to 30 as well as the experience window, 47.
  PlainWindows(12, 47);
  C_ZikiPty& u = Party(2, 4);
  u.life = 5;
  u.maxLife = 1500;  // life and points keep their width
  u.status.nowMP = 42;
  u.status.maxMP = 7;
  u.status.bPower = 1001.0f;  // beyond two columns: 99
  // 1000 is still shown in full, while 1001 above and in feel below turns into 99, so the two
  // sides of the limit are both tested.
  u.status.bDefense = 1000.0f;
  u.status.bEnStop = 12;
  u.status.specialStock = 2;
  u.status.feel = 1001;
  struct Exp {
    int32_t nowExp;
    std::string text;
  };
  // Experience is padded to eight columns by its digits alone: 345 gets five spaces. The sign is
  // not counted, so -5 gets seven spaces, the sign and one digit, nine columns in all.
  const Exp exps[] = {{0, Sp(7) + Fw("0")}, {345, Sp(5) + Fw("345")}, {12345678, Fw("12345678")}, {-5, Sp(7) + "\x81\x7C" + Fw("5")}};
  for (const Exp& e : exps) {
    u.status.nowExp = e.nowExp;
    // The page's unit is chosen by kind, so 4 finds the unit standing in slot 2.
    F().ints[0] = 4;
    Send({"STATUS_GETPARAM"});
    EXPECT_EQ(Pln(47), e.text) << e.nowExp;
    EXPECT_EQ(F().ints[29], e.nowExp);
  }
  struct Value {
    // In order: the index in ints, the number stored there, and the page of the PLN window that
    // shows it as text.
    int fast, shown, window;
    std::string text;
  };
  // Life and points are padded to three columns, so 5 gets two spaces and 42 gets one; the other
  // values are padded to two. Padding never cuts a number: 1500 and 1000 take four columns.
  const Value values[] = {
      {9, 5, 12, Sp(2) + Fw("5")},        {10, 1500, 13, Fw("1500")}, {11, 42, 14, Sp(1) + Fw("42")},
      {12, 7, 15, Sp(2) + Fw("7")},       {13, 99, 16, Fw("99")},     {14, 1000, 17, Fw("1000")},
      {24, 12, 27, Fw("12")},             {25, 2, 28, Sp(1) + Fw("2")}, {26, 99, 29, Fw("99")},
      {27, 1, 30, Sp(1) + Fw("1")},  // the gain of one stock's step
  };
  for (const Value& v : values) {
    EXPECT_EQ(F().ints[v.fast], v.shown) << v.fast;
    EXPECT_EQ(Pln(v.window), v.text) << v.fast;
  }

  // A kind past the party reads the hero's page, wherever the hero stands.
  Party(1, 0).status.nowExp = 77;
  // No member has kind 11. The unit read before ended at -5 experience, so 77 can only come from
  // the hero.
  F().ints[0] = 11;
  Send({"STATUS_GETPARAM"});
  EXPECT_EQ(F().ints[29], 77);
}

TEST_F(BattleMessagesTest, LearnedSkillsAreListedAndPagedAndAPagePastThemWaits) {
  // Sixteen windows, 31 to 46, one for each name that the status page stores at once.
  PlainWindows(31, 46);
  C_ZikiPty& u = Party(1, 0);
  std::vector<std::string> names;
  for (int k = 0; k < 20; ++k) names.push_back("s" + std::to_string(k));
  LearnedSkills(u, names);
  u.learnedSkills[1].learned = 0;
  F().ints[0] = 0;
  Send({"STATUS_GETPARAM"});
  // Twenty entries less the unlearned s1 make 19, of which 16 are stored. They run s0, s2, s3 and
  // so on, so the sixteenth, in window 46, is s16.
  EXPECT_EQ(F().ints[28], 16);
  EXPECT_EQ(F().ints[30], 19);
  EXPECT_EQ(F().strs[1], "s2") << "the unlearned one is passed over";
  EXPECT_EQ(Pln(46), "s16");

  struct Page {
    int size, number;
    bool answered;
    int stored;
    const char* first;
  };
  // Pages count learned entries only. Page 1 of size 4 passes over s0, s2, s3 and s4 and starts at
  // s5; page 4 passes over 16 and finds the last three, from s17. Page 5 would start at entry 20
  // of 19 and stops the frame. The negative page and the size of 500 are answered but store
  // nothing.
  const Page pages[] = {{4, 0, true, 4, "s0"}, {4, 1, true, 4, "s5"}, {4, 4, true, 3, "s17"},
                        {4, 5, false, 0, ""}, {-4, -1, true, 0, ""}, {500, 0, true, 0, ""}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.number);
    F().ints[1] = p.size;
    F().ints[2] = p.number;
    // Count and first name are cleared so that a page which stores nothing can't show the results
    // of the page before.
    F().ints[28] = 0;
    F().strs[0].clear();
    battle->battleState = kBattleRunning;
    // The message after the page tells whether the frame went on.
    Send({"STATUS_DISPLEARNEDSKILLNAME", "WAIT"});
    // WAIT moves the battle to the script wait only if it is reached, so the state shows whether
    // the page's answer let the queue go on.
    EXPECT_EQ(battle->battleState, p.answered ? kBattleScriptWait : kBattleRunning);
    EXPECT_EQ(F().ints[28], p.stored);
    EXPECT_EQ(F().strs[0], p.first);
  }
}

TEST_F(BattleMessagesTest, TheSkillListIsSizedByItsNamesAndOpensAtTheMouse) {
  struct Case {
    std::vector<std::string> names;
    int passiveFrom;
    int count, width, height;
  };
  const std::string n12(12, 'a'), n16(16, 'b');
  // The height is 28 for each row plus 60: two rows give 116 and one gives 88. Eleven entries are
  // still counted as 11, but the height stops at ten rows, 340.
  const Case cases[] = {
      {{n12, n16}, 1000, 2, 264, 116},
      {{n16, n12}, 1000, 2, 320, 116},
      {std::vector<std::string>(11, "x"), 1000, 11, 180, 340},  // ten rows shown
      {{"x", n16}, 1, 1, 180, 88},                                // an equipment item is no entry
  };
  C_ZikiPty& u = Party(1, 0);
  battle->menuUnit = &u;
  battle->battleState = kBattleCharaMenu;
  for (const Case& c : cases) {
    LearnedSkills(u, c.names, c.passiveFrom);
    // Opening the list leaves mode 17, so the mode is cleared before the message is sent again.
    battle->menuMode = -1;
    Send({"CHARAMENU_SEL_SKILLCHARA"});
    EXPECT_EQ(F().ints[0], c.count);
    EXPECT_EQ(F().ints[1], c.width);
    EXPECT_EQ(F().ints[2], c.height);
    EXPECT_EQ(F().ints[3], c.width - 20);
  }
  // These are the values of the table's last row, where "x" is entry 0 and so costs 1.
  EXPECT_EQ(F().strs[0], "x");
  EXPECT_EQ(F().subStrs[0], Fw("1")) << "its cost";

  // The menu opens at the mouse, moved back inside the design space.
  struct Place {
    int mouseX, mouseY, width, height;
    double x, y;
  };
  // The mouse counts from the middle of a 1280 by 720 space, so 0, 0 becomes 640, 360. At 460 the
  // menu ends exactly at 1280 and stays. At 461 it would end at 1281, so it moves left by its own
  // width, from 1101 to 921. The last row does the same in height, from 660 to 480.
  const Place places[] = {{0, 0, 180, 180, 640, 360}, {460, 0, 180, 180, 1100, 360}, {461, 0, 180, 180, 921, 360},
                          {-640, 300, 180, 180, 0, 480}};
  for (const Place& p : places) {
    g_MouseX = p.mouseX;
    g_MouseY = p.mouseY;
    battle->PutMenuPosition(p.width, p.height);
    EXPECT_EQ(F().nums[0], p.x) << p.mouseX;
    EXPECT_EQ(F().nums[1], p.y) << p.mouseY;
  }
}

TEST_F(BattleMessagesTest, ThePartysInstructionSendsTheChangedMembersBackFirst) {
  battle->battleState = kBattleRightMenu;
  C_ZikiPty& same = Party(1, 0);
  // Pattern 1 is the one this order gives, so this member has nothing to change and gets no goal.
  same.actionPattern = 1;
  C_ZikiPty& changed = Party(2, 3);
  changed.actionPattern = 0;
  changed.position = {4, 0, 5};
  Party(3, -1).actionPattern = 0;  // an empty slot
  C_ZikiPty& waiting = Party(0, 7);
  // A unit already queued shows that the changed member is put in front of it and not behind.
  battle->pathQueue.push_back(&waiting);
  Send({"ALLMENU_INSTRUCT_ATTACK"});
  EXPECT_EQ(changed.actionPattern, 1);
  EXPECT_EQ(changed.status.actionPat, 1);
  // The ASSERT guards the front() below, which must not be called on an empty list. The single
  // goal has the x of the unit's own position, 4.
  ASSERT_EQ(changed.pendingGoals.size(), 1u);
  EXPECT_EQ(changed.pendingGoals.front().x, 4);
  EXPECT_EQ(changed.routeState, kRouteWaiting);
  EXPECT_EQ(battle->pathQueue.front(), &changed);
  EXPECT_TRUE(same.pendingGoals.empty()) << "already attacking";
  EXPECT_EQ(battle->partyPool[3].actionPattern, 0);
  EXPECT_EQ(battle->menuMode, -1);
  EXPECT_EQ(battle->menuItem, 0);
}

TEST_F(BattleMessagesTest, InfoWindowsAreDimmedForAnOrderAndRestoredAfter) {
  SetupWindow(battle->windows, "PLN", 0, "", 100, 20, 0, 0, false, false);
  SetupWindow(battle->windows, "PLN", 1, "", 100, 20, 0, 0, false, false);
  // These numbers are PLN pages, so the trace and mini-map windows are the two set up above.
  battle->traceWinNo = 1;
  battle->miniMapWinNo = 0;
  C_WindowLayer* trace = battle->FindWindow("PLN", 1);
  C_WindowLayer* mini = battle->FindWindow("PLN", 0);
  // Both windows start opaque and open to the mouse, so dimming and restoring show up as changes.
  for (C_WindowLayer* w : {trace, mini}) {
    w->Front()->enabled = 1;
    w->SetAlpha(0xFF, 0);
    w->mouseEnabled = 1;
  }
  mini->shown = 0;  // the player switched the mini-map off
  battle->battleState = kBattleRightMenu;
  Send({"ALLMENU_SEL_ATTACK"});
  EXPECT_EQ(battle->battleState, kBattleCharaMenu);
  // The top byte of the colour is its alpha: 0xFF before the order, 0x40 while it waits for a
  // target.
  EXPECT_EQ(trace->Front()->colour >> 24, 0x40u);
  EXPECT_EQ(trace->mouseEnabled, 0);
  EXPECT_EQ(trace->IsEnabled(), 0);
  EXPECT_EQ(mini->Front()->colour >> 24, 0xFFu) << "a hidden window is left alone";
  battle->RestoreInfoWindows();
  EXPECT_EQ(trace->Front()->colour >> 24, 0xFFu);
  EXPECT_EQ(trace->mouseEnabled, 1);

  // The configuration menu's switches hide and show the windows.
  battle->battleState = kBattleRightMenu;
  // The attack order had moved the battle to the character menu, so the right menu's state is put
  // back before the switches are sent. The mini-map is still hidden from above and the trace
  // window still shown, so both must change.
  Send({"MINIMAP_ON", "PTS_OFF", "EFFECT_OFF", "GAUGE_OFF"});
  EXPECT_EQ(mini->shown, 1);
  EXPECT_EQ(trace->shown, 0);
  EXPECT_EQ(battle->showPts, 0);
  EXPECT_EQ(battle->showEffects, 0);
  EXPECT_EQ(battle->showGauge, 0);
  EXPECT_EQ(battle->showSpecialButtons, 0);
}

}  // namespace
