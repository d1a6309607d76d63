// The scene as the event engine's scene: its event entry operations with their refusals,
// its Init, the title's first script and frame step, the per-scene variables and the
// history settings kept over a battle.
#include <memory>
#include <string>
#include <vector>

#include "support/event_main_fixture.h"
#include "scene/base_scene.h"
#include "gfx2d/fade.h"
#include "core/globals.h"
#include "app/scene_sand_box.h"
#include "app/scene_title.h"
#include "platform/window.h"

namespace {

// Drives a bare or derived scene against the engine that EngineTest sets up. Each test writes
// small scripts, starts them on a scene and reads Lua globals such as g_main or g_t back, because
// a global shows exactly how far the lines ran: nil means the script never started. The cases rest
// on two event states, 3 while the script waits for a click and 2 while its event still runs. The
// engine and several process-wide flags outlive a scene, so scenes are destroyed before the engine
// is torn down.
class SceneEventTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The fade is a global, so one left over from an earlier test would carry into this one.
    g_Fade = FadeState{};
    // Tests here set this flag to 0 to get the first start of a run, and a scene's Init sets it to
    // 1, so the old value is kept for TearDown.
    savedLoaded_ = g_ScriptSettingsLoaded;
    base = std::make_unique<C_BaseScene>();
    // A script that waits for a click, and one that waits for time (its event still runs).
    WriteLines("main.evt", {"*top", "g_main = 1", "@[WaitClick]", "g_main = 2"});
    WriteLines("busy.evt", {"g_busy = 1", "ScWait(1000)", "g_busy = 2"});
    WriteLines("t.evt", {"g_t = (g_t or 0) + 1", "@[WaitClick]"});
  }
  void TearDown() override {
    // The scene goes while the engine it was started on still exists; EngineTest::TearDown comes
    // last.
    base.reset();
    g_ScriptSettingsLoaded = savedLoaded_;
    g_MouseEvents = 0;
    EngineTest::TearDown();
  }

  // Starts a script on the scene as its own jump does.
  void Run(const std::string& file) {
    // StartEvent only selects the script; the Update after it runs the lines up to the first wait.
    // Waits of the previous script are dropped first so that they do not count against the new
    // one.
    engine->ClearWaits();
    engine->StartEvent(file, "", base.get());
    engine->Update();
  }

  std::unique_ptr<C_BaseScene> base;

 private:
  uint8_t savedLoaded_ = 0;
};

// Each case tries one entry operation on t.evt. That script adds 1 to g_t, which starts as nil, so
// "1" means it ran once and "nil" means the operation was refused.
TEST_F(SceneEventTest, EntryOperationsStartOrAreRefused) {
  enum Op { kJump, kCall, kCallNoSave, kMenu };
  struct Case {
    const char* name;
    Op op;
    const char* running;  // the script already running, or "" for none
    bool menuOpen;
    bool starts;
  };
  // A script waiting for a click may be replaced or called over, while one in a timed wait refuses
  // all four operations. An open menu call refuses a jump and a second menu.
  const Case cases[] = {
      {"jump with no script", kJump, "", false, true},
      {"jump over a script waiting for a click", kJump, "main.evt", false, true},
      {"jump while the event still runs", kJump, "busy.evt", false, false},
      {"jump while a menu call is open", kJump, "main.evt", true, false},
      {"call over a waiting script", kCall, "main.evt", false, true},
      {"call while the event still runs", kCall, "busy.evt", false, false},
      {"call without saving over a waiting script", kCallNoSave, "main.evt", false, true},
      {"call without saving while the event runs", kCallNoSave, "busy.evt", false, false},
      {"menu over a script waiting for a click", kMenu, "main.evt", false, true},
      {"menu with no script", kMenu, "", false, true},
      {"menu while the event still runs", kMenu, "busy.evt", false, false},
      {"menu while another menu is open", kMenu, "main.evt", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine, call stack and scene start afresh for each case, so the stack sizes below count just
    // this case's push.
    engine->ResetScript();
    engine->callStack = CallStack{};
    base = std::make_unique<C_BaseScene>();
    lua_pushnil(L), lua_setglobal(L, "g_t");
    if (*c.running) Run(c.running);
    // The flag is set directly, without running a menu script, so the call stack stays empty and a
    // refused case must leave it at size 0.
    base->menuCall = c.menuOpen ? 1 : 0;
    base->saveUpdate = 1;
    // Taken once the running script has stopped at its wait, since a started event moves
    // currentLine on.
    const int lineBefore = engine->currentLine;
    switch (c.op) {
      case kJump: base->JumpEvent("t.evt", ""); break;
      case kCall: base->CallEvent("t.evt", ""); break;
      case kCallNoSave: base->CallEventNoSave("t.evt", ""); break;
      case kMenu: base->CallMenuEvent("t.evt", ""); break;
    }
    // A started event runs its first lines at once.
    EXPECT_EQ(Global("g_t"), c.starts ? "1" : "nil");
    EXPECT_EQ(engine->FileName(), c.starts ? "t.evt" : std::string(c.running));
    // A jump replaces the running script and leaves nothing to return to; calls and menus save the
    // place they came from.
    const bool pushes = c.starts && c.op != kJump;
    ASSERT_EQ(engine->callStack.files.size(), pushes ? 1u : 0u);
    if (pushes) {
      // A menu opened with no script running still pushes an entry, whose file name is empty.
      EXPECT_EQ(engine->callStack.files[0], c.running);
      // The saved line is one below the engine's current line: had it stood at 3, the entry would
      // hold 2.
      EXPECT_EQ(engine->callStack.returnLines[0], lineBefore - 1);
      EXPECT_EQ(engine->callStack.callDepth, 1);
    }
    // Only an accepted call without saving turns the checkpoints off.
    EXPECT_EQ(base->saveUpdate, c.op == kCallNoSave && c.starts ? 0 : 1);
    // A menu operation leaves the flag at 1 if it was accepted or a menu was already open, so a
    // refusal must not clear the open menu's flag. The other operations leave it as it was.
    EXPECT_EQ(base->menuCall, c.op == kMenu ? (c.starts || c.menuOpen ? 1 : 0) : (c.menuOpen ? 1 : 0));
    if (c.op == kMenu && c.starts) {
      EXPECT_EQ(engine->callStack.menuDepth, 1);
    }
  }
}

TEST_F(SceneEventTest, MenuCallDisablesTheSystemButtonsUntilItsReturn) {
  auto* b2 = new SceneButton("BTN", 2);
  auto* b3 = new SceneButton("BTN", 3);
  auto* b5 = new SceneButton("BTN", 5);  // no page 4: skipped both ways
  base->windows.btnList = {b2, b3, b5};
  WriteLines("menu.evt", {"g_menu = 1", "@[WaitClick]", "ScReturn()"});
  Run("main.evt");
  // State 3, the wait for a click, is what lets the menu call through; without it the checks below
  // would fail for another reason.
  ASSERT_EQ(base->eventFields.eventState, 3);
  base->CallMenuEvent("menu.evt", "");
  EXPECT_EQ(Global("g_menu"), "1");
  EXPECT_TRUE(base->MenuCallOpen());
  EXPECT_TRUE(b2->IsEnabled());
  EXPECT_FALSE(b3->IsEnabled());
  EXPECT_FALSE(b5->IsEnabled());
  // The menu's return closes the menu call through the scene and goes back to main.evt.
  engine->EndKeyWait();
  // With the click wait ended, this step reaches ScReturn() in menu.evt, which pops back to
  // main.evt.
  engine->Update();
  EXPECT_FALSE(base->MenuCallOpen());
  EXPECT_TRUE(b3->IsEnabled());
  EXPECT_TRUE(b5->IsEnabled());
  EXPECT_EQ(engine->FileName(), "main.evt");
  // The menu depth was 1 while a menu was open over one script; -1 is its value with none open.
  EXPECT_EQ(engine->callStack.menuDepth, -1);
}

// The script waits for a click, so the full stack is the one reason to refuse. A refusal must have
// no side effects: saveUpdate stays 1 and no menu call is marked open, though an accepted call
// would change them.
TEST_F(SceneEventTest, CallWithAFullCallStackIsRefusedAndStartsNothing) {
  Run("main.evt");
  for (size_t i = 0; i < CallStack::kMaxSaved; ++i) ASSERT_TRUE(engine->PushCall(1));
  lua_pushnil(L), lua_setglobal(L, "g_t");
  base->saveUpdate = 1;
  base->CallEvent("t.evt", "");
  base->CallEventNoSave("t.evt", "");
  base->CallMenuEvent("t.evt", "");
  EXPECT_EQ(base->saveUpdate, 1);
  EXPECT_EQ(Global("g_t"), "nil");
  EXPECT_EQ(engine->FileName(), "main.evt");
  EXPECT_EQ(engine->callStack.files.size(), CallStack::kMaxSaved);
  EXPECT_FALSE(base->MenuCallOpen());
}

TEST_F(SceneEventTest, ChoosingALineStartsThatEventOfTheFirstSelectionWindow) {
  auto* first = new SceneSelWindow("SEL", 0);
  // A choice pairs its text with a script file and a label joined by a question mark, so
  // "c.evt?two" names the label *two in c.evt.
  first->SetChoices({{"a", "a.evt?"}, {"b", "b.evt?"}, {"c", "c.evt?two"}});
  auto* second = new SceneSelWindow("SEL", 1);
  // The second window has as many choices as the first, so index 2 is valid in both and taking the
  // wrong window would show up as g_x being set.
  second->SetChoices({{"x", "x.evt?"}, {"x", "x.evt?"}, {"x", "x.evt?"}});
  base->windows.selList = {first, second};
  WriteLines("c.evt", {"g_c = 0", "*two", "g_c = 2"});
  WriteLines("x.evt", {"g_x = 1"});
  // Refused while a script runs.
  Run("busy.evt");
  base->StartLayerEvent(2);
  EXPECT_EQ(engine->FileName(), "busy.evt");
  engine->ResetScript();
  // The index counts from 0, so 2 is the third choice, c.evt. The same request was refused above
  // while busy.evt ran.
  base->StartLayerEvent(2);
  EXPECT_EQ(engine->FileName(), "c.evt");
  // The lines run in the frame's own engine step.
  EXPECT_EQ(Global("g_c"), "nil");
  engine->Update();
  EXPECT_EQ(Global("g_c"), "2");
  EXPECT_EQ(Global("g_x"), "nil");
}

TEST_F(SceneEventTest, InitClearsTheWaitsAndMarksTheEventRunning) {
  Run("main.evt");
  // These values differ from what Init must leave, and main.evt has set the click wait itself, so
  // each check below shows a real change.
  engine->waits.waitMs = 300;
  engine->waits.charaWait = 1;
  base->eventFields.autoCountdown = 900;
  g_ScriptSettingsLoaded = 0;
  base->Init();
  EXPECT_EQ(engine->waits.waitMs, 0);
  EXPECT_EQ(engine->waits.clickWait, 0);
  EXPECT_EQ(engine->waits.charaWait, 0);
  EXPECT_EQ(base->eventFields.autoCountdown, -1);
  // The state before Init, 3 from the click wait, moves to prevEventState while eventState becomes
  // 2.
  EXPECT_EQ(base->eventFields.prevEventState, 3);
  EXPECT_EQ(base->eventFields.eventState, 2);
  EXPECT_EQ(g_ScriptSettingsLoaded, 1);
}

TEST_F(SceneEventTest, TitleRunsTheFirstScriptOnceARunAndStepsItEachFrame) {
  WriteLines("0first.evt", {"g_first = 1", "ScWait(10)", "g_n = 1", "ScWait(30)", "g_n = 2", "@[WaitClick]", "g_n = 3"});
  WriteLines("debugMenu.evt", {"g_debug = 1"});
  // With the flag at 0 this title counts as the first of the run and starts 0first.evt. Its Init
  // sets the flag, and the second title below gets debugMenu.evt instead.
  g_ScriptSettingsLoaded = 0;
  auto title = std::make_unique<C_SceneTitle>();
  title->Init();
  // The first lines run before the first frame; the scene's start clears their wait.
  EXPECT_EQ(Global("g_first"), "1");
  EXPECT_EQ(Global("g_n"), "nil");
  EXPECT_EQ(engine->Scene(), title.get());
  PadInput none;
  struct Frame { uint32_t mouse; const char* n; };
  // The 10 ms wait is already cleared, so the first frame sets g_n to 1 and reaches the 30 ms
  // wait. Frames of 16 ms leave 14 after the second, and the third uses those up, sets g_n to 2
  // and stops at the click.
  const Frame frames[] = {
      {0, "1"},  // on to the 30 ms wait
      {0, "1"},  // 14 ms left
      {0, "2"},  // over; on to the click
      {0, "2"},  // nobody clicks
      {1, "3"},  // a left click ends the wait and the lines go on in that frame
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    g_MouseEvents = frames[i].mouse;
    // Update returns the next scene's number, or -1 to stay in this one.
    EXPECT_EQ(title->Update(none), -1);
    EXPECT_EQ(Global("g_n"), frames[i].n);
  }
  g_MouseEvents = 0;
  // A script's request to switch scenes comes out of the frame step once.
  title->requestedNextScene = kSceneSandBox;
  EXPECT_EQ(title->Update(none), kSceneSandBox);
  EXPECT_EQ(title->Update(none), -1);
  title->Finish();
  EXPECT_FALSE(engine->ScriptRunning());
  title.reset();
  // The engine must not keep a pointer to the destroyed scene.
  EXPECT_EQ(engine->Scene(), nullptr);

  // Back at the title later in the run: the debug menu.
  auto again = std::make_unique<C_SceneTitle>();
  again->Init();
  EXPECT_EQ(Global("g_debug"), "1");
  EXPECT_EQ(engine->FileName(), "debugMenu.evt");
}

TEST_F(SceneEventTest, FrameStepTakesBackSkipAndAutoAsThePlayerActs) {
  struct Case {
    const char* name;
    bool active, ctrl;
    uint32_t mouse;
    bool enter;
    uint8_t onlyAlready;
    uint8_t skipLock, skip, autoMode;  // after the frame
  };
  // Ctrl's skip (skipLock) and the skip mode are separate: letting go of Ctrl or losing the focus
  // ends the first and leaves the second at 1. A click or Enter ends skip and auto together, while
  // reaching unread text ends the skip mode but not auto.
  const Case cases[] = {
      {"Ctrl held skips", true, true, 0, false, 0, 1, 1, 1},
      {"Ctrl let go", true, false, 0, false, 0, 0, 1, 1},
      {"without the focus: no Ctrl skip and no auto", false, true, 0, false, 0, 0, 1, 0},
      {"a left click", true, false, 1u << 0, false, 0, 0, 0, 0},
      {"a right click", true, false, 1u << 3, false, 0, 0, 0, 0},
      {"Enter", true, false, 0, true, 0, 0, 0, 0},
      {"skipping only read text stops at unread text", true, false, 0, false, 1, 0, 0, 1},
  };
  WriteLines("0first.evt", {"*top", "@[WaitClick]", "@[WaitClick]", "@[WaitClick]"});
  g_ScriptSettingsLoaded = 0;
  C_SceneTitle title;
  title.Init();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ResetInputState();
    // The key goes down in the unfocused case too, so there the missing focus has to undo Ctrl's
    // skip.
    if (c.ctrl) win::TranslateEvent(win::KeyEvent("Ctrl", true));
    win::SetActive(c.active);
    g_MouseEvents = c.mouse;
    g_KeyTriggers[kKeyEnter] = c.enter ? 1 : 0;
    title.skipOnlyAlready = c.onlyAlready;
    // One title serves all the cases, so the three modes are switched on again before each frame.
    title.skipLock = 1;
    title.skipMode = 1;
    title.autoMode = 1;
    title.Update(PadInput{});
    EXPECT_EQ(title.skipLock, c.skipLock);
    EXPECT_EQ(title.skipMode, c.skip);
    EXPECT_EQ(title.autoMode, c.autoMode);
  }
  // Key triggers, key state and focus are process-wide and are put back for the tests that follow.
  g_KeyTriggers[kKeyEnter] = 0;
  win::ResetInputState();
  win::SetActive(true);
}

TEST_F(SceneEventTest, AdventureStartsItsFirstScript) {
  WriteLines("2dfirst.evt", {"g_story = 1"});
  C_SceneSandBox adventure;
  adventure.Init();
  EXPECT_EQ(Global("g_story"), "1");
  g_LeftDoubleClickEnabled = 1;
}

TEST_F(SceneEventTest, FastVarsStartEmptyAndResetEverySlot) {
  FastVars& v = base->fastVars;
  // The first slot, one in between and the last, which would show an array initialised only in
  // part.
  for (int i : {0, 60, FastVars::kCount - 1}) {
    EXPECT_EQ(v.ints[i], 0);
    EXPECT_EQ(v.nums[i], 0.0);
    EXPECT_TRUE(v.strs[i].empty());
    EXPECT_TRUE(v.subStrs[i].empty());
  }
  for (int i = 0; i < FastVars::kCount; ++i) {
    // Adding 1 and 0.5 keeps slot 0 away from zero as well, so a Reset that missed it would be
    // noticed.
    v.ints[i] = i + 1;
    v.nums[i] = 0.5 + i;
    v.strs[i] = "s";
    v.subStrs[i] = "t";
  }
  v.Reset();
  for (int i = 0; i < FastVars::kCount; ++i) {
    ASSERT_EQ(v.ints[i], 0) << i;
    ASSERT_EQ(v.nums[i], 0.0) << i;
    ASSERT_TRUE(v.strs[i].empty()) << i;
    ASSERT_TRUE(v.subStrs[i].empty()) << i;
  }
  // Each scene has its own.
  C_BaseScene other;
  base->fastVars.ints[3] = 7;
  EXPECT_EQ(other.fastVars.ints[3], 0);
}

TEST_F(SceneEventTest, HistorySettingsComeBackAfterTheBattle) {
  struct Case {
    const char* name;
    bool withHistory;
    bool saved;  // an adventure-to-battle switch remembered them
  };
  const Case cases[] = {
      {"with a history window", true, true},
      {"without a history window only the flags come back", false, true},
      {"nothing remembered: nothing changes", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto adventure = std::make_unique<C_BaseScene>(kSceneSandBox);
    engine->SetScene(adventure.get());
    engine->history.add = true;
    engine->historyLock = 1;
    adventure->saveUpdate = 1;
    // The function gets just the engine and reads saveUpdate through its current scene, so it must
    // run before the adventure scene is destroyed.
    if (c.saved) SaveSceneStateForHistory(engine.get());
    // The battle changes them.
    adventure.reset();
    auto battle = std::make_unique<C_BaseScene>(kSceneGame);
    engine->SetScene(battle.get());
    // The battle sets the opposite values, so what is found afterwards can only come from the
    // save.
    engine->history.add = false;
    engine->historyLock = 0;
    battle.reset();
    auto back = std::make_unique<C_BaseScene>(kSceneSandBox);
    if (c.withHistory) {
      back->windows.history = new SceneHistoryWindow("HIST", 0);
      back->windows.history->Front()->colour = 0xFF123456u;
    }
    engine->SetScene(back.get());
    RestoreSceneStateAfterHistory(engine.get());
    EXPECT_EQ(engine->history.add, c.saved);
    EXPECT_EQ(engine->historyLock, c.saved ? 1 : 0);
    EXPECT_EQ(back->saveUpdate, c.saved ? 1 : 0);
    if (c.withHistory) {
      EXPECT_EQ(back->windows.history->shown, c.saved ? 0 : 1);
      // The restore hides the window and clears the colour's top byte, its alpha, keeping the
      // rest: 0xFF123456 becomes 0x00123456.
      EXPECT_EQ(back->windows.history->Front()->colour, c.saved ? 0x00123456u : 0xFF123456u);
    }
    // The values are put back once.
    engine->history.add = false;
    // The first restore used up the saved values; had it not, this second one would set
    // history.add to true again.
    RestoreSceneStateAfterHistory(engine.get());
    EXPECT_FALSE(engine->history.add);
    // The engine is shared by the cases, so the lock must not stay on for the next.
    engine->historyLock = 0;
  }
}

}  // namespace
