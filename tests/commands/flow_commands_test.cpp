// The flow commands through the real dispatcher and engine on a full scene: waits, jumps
// and calls within and across files, returns, conditional jumps, the menu and load
// entries, dialogs, click and right-click targets, scene change requests with the battle
// variables, the end of the game and web addresses; and the If levels nesting to seven.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "save/save_state_record.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "app/startup.h"
#include "commands/command_binding.h"
#include "commands/flow_commands.h"
#include "platform/url_launcher.h"
#include "support/event_main_fixture.h"

namespace {

// Each test writes a script, runs it for a frame or more and reads what happened from Lua globals
// that the script sets. Global returns a value as text, with "nil" for a line that was never
// reached.
class FlowCommands : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallCommandDispatcher(*engine);
    base = std::make_unique<C_BaseScene>();
    base->engine = engine.get();
    // Starts switched on, so a command that turns saving off leaves a visible change.
    base->saveUpdate = 1;
  }
  void TearDown() override {
    // The hooks stay set after a test body ends, while the functions given to them refer to that
    // body's local variables. They are cleared here before anything can call them again.
    SetDialogAnswerSource(nullptr);
    SetExitConfirmOpener(nullptr);
    sys::SetUrlOpener(nullptr);
    base.reset();
    EngineTest::TearDown();
  }

  // As the scene's jump to an event does it, on the full scene.
  void Run(const std::string& file, const std::string& label = "") {
    // Many scripts here stop at a click wait, and a wait left over from one run would hold up the
    // next.
    engine->ClearWaits();
    engine->StartEvent(file, label, base.get());
    engine->Update();
  }
  // A click that ends a click wait; the lines go on in the next frame's step.
  void Click() {
    engine->EndKeyWait();
    // A click wait leaves the event state at 3, so a click has to move it on as well as end the
    // wait.
    base->eventFields.SetEventState(2);
    engine->Update();
  }
  // The page is the number given, not the position in the list, so a window can be page 2 without
  // pages 0 and 1 being added first.
  SceneWindow* AddWindow(SceneWindowList& list, const std::string& type, int page) {
    list.push_back(NewSceneWindow(type, page));
    return list.back();
  }

  std::unique_ptr<C_BaseScene> base;
};

TEST_F(FlowCommands, TimeWaitsRunDownByTheFrameTime) {
  // framesBefore counts the updates after Run until the line behind the wait has run. For 40 ms
  // the rest goes 24, 8, -8, so it is 3; 16 ms reaches exactly 0 in the first update, which is
  // enough.
  struct Case { const char* attr; int framesBefore; };
  // 16 ms frames: 40 ms run out in the third frame after the one that set the wait, and
  // the following lines run in that same frame; no time ends only this frame's run.
  const Case cases[] = {{" time=\"40\"", 3}, {"", 1}, {" time=\"16\"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    // The Lua state is shared by all cases, so a global set in the last round would pass for a
    // result of this one.
    lua_pushnil(L), lua_setglobal(L, "g_after");
    WriteLines("wait.evt", {"*s", "g_before = 1", std::string("@[Wait") + c.attr + "]", "g_after = 1"});
    Run("wait.evt", "*s");
    EXPECT_EQ(Global("g_before"), "1");
    for (int f = 1; f < c.framesBefore; ++f) {
      engine->Update();
      EXPECT_EQ(Global("g_after"), "nil") << "frame " << f;
    }
    engine->Update();
    EXPECT_EQ(Global("g_after"), "1");
  }
}

TEST_F(FlowCommands, PageBreakAndWaitClickWaitForAClick) {
  for (const char* cmd : {"@[PageBreak]", "@[WaitClick]"}) {
    SCOPED_TRACE(cmd);
    lua_pushnil(L), lua_setglobal(L, "g_after");
    WriteLines("click.evt", {"*s", "g_before = 1", cmd, "g_after = 1"});
    Run("click.evt", "*s");
    EXPECT_EQ(engine->waits.clickWait, 1);
    EXPECT_EQ(base->eventFields.eventState, 3);
    // Lines count from 0: *s is 0, g_before is 1 and the waiting command is 2.
    EXPECT_EQ(engine->ResumeLine(), 1);  // the line before the waiting one
    // A frame without a click must not let the script past the wait.
    engine->Update();
    EXPECT_EQ(Global("g_after"), "nil");
    Click();
    EXPECT_EQ(Global("g_after"), "1");
  }
}

TEST_F(FlowCommands, JumpsAndCallsWithinAndAcrossFiles) {
  // g_other is set only if the file is entered above *far, and g_far counts, so entering the label
  // twice would give 2 rather than 1.
  WriteLines("other.evt", {"*start", "g_other = 1", "*far", "g_far = (g_far or 0) + 1", "@[Return]"});
  struct Case {
    const char* name;
    std::string command;
    const char* want;  // "far" reached the other file's label, "here" the label in this file
    bool returns;      // the lines after the command run afterwards
  };
  // A call to the other file sets g_far, meets Return and goes on behind the call, so g_next is
  // set too. After a jump there is nothing to return to, so g_next stays nil. A refused or unknown
  // target leaves the script on its own line, and g_next is reached without any label having run.
  const Case cases[] = {
      {"jump in the file", "@[Jump label=\"*here\"]", "here", false},
      {"jump without a star", "@[Jump label=\"here\"]", "here", false},
      {"jump to another file", "@[Jump file=\"other.evt\" label=\"*far\"]", "far", false},
      {"call in the file", "@[Call label=\"*here\"]", "here", true},
      {"call to another file", "@[Call file=\"other.evt\" label=\"*far\"]", "far", true},
      {"unknown label stays", "@[Jump label=\"*nowhere\"]", "", true},
      // A file name too long for its field is refused whole, never cut to another name.
      {"overlong file refused", "@[Jump file=\"" + std::string(300, 'a') + ".evt\" label=\"*far\"]", "", true},
      {"overlong call refused", "@[Call file=\"other.evt\" label=\"*" + std::string(300, 'f') + "\"]", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* g : {"g_here", "g_far", "g_next", "g_other"}) lua_pushnil(L), lua_setglobal(L, g);
    engine->callStack = CallStack{};
    // ScEnd keeps the lines after the command from running on into *here, which would look like a
    // jump that worked.
    WriteLines("main.evt", {"*s", c.command, "g_next = 1", "ScEnd()", "*here", "g_here = 1", "@[Return]"});
    Run("main.evt", "*s");
    EXPECT_EQ(Global("g_here"), std::string(c.want) == "here" ? "1" : "nil");
    EXPECT_EQ(Global("g_far"), std::string(c.want) == "far" ? "1" : "nil");
    EXPECT_EQ(Global("g_other"), "nil");  // a label in another file is entered at that label
    EXPECT_EQ(Global("g_next"), c.returns ? "1" : "nil");
    // Holds for jumps, calls and refusals alike: a call's entry is taken off by its Return, and a
    // refused call must not leave one behind.
    EXPECT_TRUE(engine->callStack.files.empty());
  }
}

TEST_F(FlowCommands, CallsClearOrRestoreTheSaveUpdateFlag) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // saveUpdate as it stands while the script waits inside *sub, and again once Return has gone
    // back to the caller.
    uint8_t duringCall, afterReturn;
  };
  // Plain notsave turns saving off and the return leaves it off. With SaveResumeNextReturn before
  // the call, saving is still off inside *sub, but the return turns it back on and uses up the
  // request, so saveAtNextReturn ends at 0.
  const Case cases[] = {
      {"plain call", {"@[Call label=\"*sub\"]"}, 1, 1},
      {"not saving", {"@[Call label=\"*sub\" notsave=\"True\"]"}, 0, 0},
      {"not saving, resumed at the return", {"@[SaveResumeNextReturn]", "@[Call label=\"*sub\" notsave=\"true\"]"}, 0, 1},
      {"notsave spelled otherwise saves", {"@[Call label=\"*sub\" notsave=\"yes\"]"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base->saveUpdate = 1;
    base->saveAtNextReturn = 0;
    engine->callStack = CallStack{};
    std::vector<std::string> lines = {"*s"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // The WaitClick holds the script inside the call so that the flag can be read there; the click
    // then leads on to Return.
    for (const char* l : {"g_back = 1", "ScEnd()", "*sub", "@[WaitClick]", "@[Return]"}) lines.push_back(l);
    lua_pushnil(L), lua_setglobal(L, "g_back");
    WriteLines("save.evt", lines);
    Run("save.evt", "*s");
    EXPECT_EQ(base->saveUpdate, c.duringCall);
    Click();
    EXPECT_EQ(Global("g_back"), "1");
    EXPECT_EQ(base->saveUpdate, c.afterReturn);
    EXPECT_EQ(base->saveAtNextReturn, 0);
  }
}

TEST_F(FlowCommands, CompareJumpChoosesItsLabelAndClearsTheIfLevels) {
  struct Case {
    const char* name;
    std::string exp;
    const char* labels;
    const char* want;  // "t", "f" or "next"
  };
  // T_n is 3.0004, close enough to 3 for == to hold, and it is not below 3. Quoted texts are
  // compared as text, so "abc" comes before "abd" and after "ab"; against the bare 5 the text is
  // read as a number, and the comparison fails.
  const Case cases[] = {
      {"numbers hold", "{&T_n}>=3", " label_true=\"*t\" label_false=\"*f\"", "t"},
      {"numbers fail", "{&T_n}<3", " label_true=\"*t\" label_false=\"*f\"", "f"},
      {"near enough is equal", "{&T_n}==3", " label_true=\"t\" label_false=\"f\"", "t"},
      {"texts equal", "{$T_s}=='abc'", " label_true=\"*t\" label_false=\"*f\"", "t"},
      {"texts ordered bytewise", "{$T_s}<'abd'", " label_true=\"*t\" label_false=\"*f\"", "t"},
      {"a prefix is smaller", "{$T_s}>'ab'", " label_true=\"*t\" label_false=\"*f\"", "t"},
      {"text read as a number", "{$T_s}>=5", " label_true=\"*t\" label_false=\"*f\"", "f"},
      {"only label_true, not holding", "{&T_n}==4", " label_true=\"*t\"", "next"},
      {"no operator", "abc", " label_true=\"*t\" label_false=\"*f\"", "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* g : {"g_t", "g_f", "g_next"}) lua_pushnil(L), lua_setglobal(L, g);
    // The If opens one level so that the test can see whether CompareJump closes it. The click
    // waits end the branches, since *t would otherwise run on into *f and set both results.
    WriteLines("cmp.evt", {"*s", "ScSetFlag(\"T_n\", 3.0004)", "ScSetFlag(\"T_s\", \"abc\")", "@[If exp=\"1==1\"]",
                           "@[CompareJump exp=\"" + c.exp + "\"" + c.labels + "]", "g_next = 1", "@[WaitClick]", "ScEnd()",
                           "*t", "g_t = 1", "@[WaitClick]", "*f", "g_f = 1", "@[WaitClick]"});
    Run("cmp.evt", "*s");
    std::string want = c.want;
    EXPECT_EQ(Global("g_t"), want == "t" ? "1" : "nil");
    EXPECT_EQ(Global("g_f"), want == "f" ? "1" : "nil");
    EXPECT_EQ(Global("g_next"), want == "next" ? "1" : "nil");
    // An expression with no value jumps nowhere and leaves the If open.
    EXPECT_EQ(engine->ifStack.depth, std::string(c.exp) == "abc" ? 0 : -1);
  }
}

TEST_F(FlowCommands, CompareJumpJoinedPartyTestsThePartySlots) {
  struct Case {
    const char* name;
    const char* chara;  // attribute text, or null for none
    const char* want;
  };
  // Three slots are searched: character 5 stands in T_PartyChara_3 and still counts as absent.
  // Slot values lose their fraction, so the 7.9 in slot 2 matches 7. Without chara the number is
  // 0, which slot 0 holds.
  const Case cases[] = {
      {"in the second slot", " chara=\"4\"", "t"},
      {"cut to an integer", " chara=\"7\"", "t"},
      {"not in the party", " chara=\"5\"", "f"},
      {"above the range", " chara=\"11\"", "f"},
      {"below the range", " chara=\"-1\"", "f"},
      {"no chara tests character 0", "", "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* g : {"g_t", "g_f", "g_next"}) lua_pushnil(L), lua_setglobal(L, g);
    WriteLines("party.evt", {"*s", "ScSetFlag(\"T_PartyChara_0\", 0)", "ScSetFlag(\"T_PartyChara_1\", 4)",
                             "ScSetFlag(\"T_PartyChara_2\", 7.9)", "ScSetFlag(\"T_PartyChara_3\", 5)",
                             std::string("@[CompareJumpJoinedParty") + c.chara + " label_true=\"t\" label_false=\"*f\"]",
                             "g_next = 1", "ScEnd()", "*t", "g_t = 1", "ScEnd()", "*f", "g_f = 1", "ScEnd()"});
    Run("party.evt", "*s");
    EXPECT_EQ(Global("g_t"), std::string(c.want) == "t" ? "1" : "nil");
    EXPECT_EQ(Global("g_f"), std::string(c.want) == "f" ? "1" : "nil");
    EXPECT_EQ(Global("g_next"), "nil");
  }
  // The chosen label empty: nothing happens and the If stays open.
  WriteLines("party.evt", {"*s", "@[If exp=\"1==1\"]", "@[CompareJumpJoinedParty chara=\"11\" label_true=\"*t\"]",
                           "g_next = 1", "@[WaitClick]"});
  // Character 11 is not in the party and no label_false is given, so the script goes on to g_next.
  // Unlike CompareJump, which clears the If levels even when it has no label to take, this command
  // leaves the level at 0.
  Run("party.evt", "*s");
  EXPECT_EQ(Global("g_next"), "1");
  EXPECT_EQ(engine->ifStack.depth, 0);
}

TEST_F(FlowCommands, CallMenuCallsTheSystemMenuAndReturnsToTheLineBefore) {
  WriteLines("sysmenu.evt", {"*lbl_menu_first", "g_menu = 'first'", "@[WaitClick]", "@[Return]",
                             "*lbl_menu_first_selectProg", "g_menu = 'select'", "@[WaitClick]", "@[Return]"});
  struct Case { const char* name; bool selWindow, selEnabled; const char* want; };
  // g_menu is not cleared between the cases, but the expected value changes with each one, so a
  // menu that failed to open would show the previous text. Keep that alternation when adding
  // cases.
  const Case cases[] = {
      {"no selection window", false, false, "first"},
      {"an enabled selection", true, true, "select"},
      {"a disabled selection", true, false, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene drops the selection window of the case before. Run then hands it to the engine
    // with the next StartEvent.
    base = std::make_unique<C_BaseScene>();
    base->engine = engine.get();
    base->saveUpdate = 1;
    engine->callStack = CallStack{};
    SceneWindow* sel = c.selWindow ? AddWindow(base->windows.selList, "SEL", 0) : nullptr;
    if (sel) sel->SetEnabled(c.selEnabled);
    lua_pushnil(L), lua_setglobal(L, "g_n");
    // The return resumes at the counting line, so g_n goes from 1 to 2 and CallMenu is reached
    // again. The flag is set to 5 first so that its reset to 0 by CallMenu can be seen.
    WriteLines("story.evt", {"*s", "ScSetFlag(\"T_ConfAfterMes\", 5)", "g_n = (g_n or 0) + 1", "@[CallMenu]"});
    Run("story.evt", "*s");
    EXPECT_EQ(Global("g_menu"), c.want);
    EXPECT_EQ(engine->FileName(), "sysmenu.evt");
    EXPECT_EQ(base->saveUpdate, 0);
    EXPECT_EQ(engine->GetFlagNum("T_ConfAfterMes"), 0.0);
    // The menu switches an enabled selection off, yet its label depends on whether the selection
    // was enabled. That has to be read before the switch, or the second case would end at "first".
    if (sel) EXPECT_FALSE(sel->IsEnabled());
    // The return continues with the line before the CallMenu line.
    Click();
    EXPECT_EQ(Global("g_n"), "2");
  }
}

TEST_F(FlowCommands, LoadAndMainMenuEntries) {
  // The lines above each label record an entry at the top of the file, so g_load and g_main tell
  // where the command came in.
  WriteLines("load.evt", {"g_load = 'top'", "ScEnd()", "*lbl_Load_startJump", "g_load = 'start'", "@[WaitClick]"});
  WriteLines("mainmenu.evt", {"g_main = 'top'", "@[WaitClick]", "*lbl_pageOutside", "g_main = 'outside'", "@[WaitClick]"});
  // The parts need no ScEnd between them, since each ends in a command that leaves the file.
  WriteLines("entry.evt", {"*load", "@[CallLoad]", "*menu", "@[JumpMainMenu]", "*outside",
                           "@[JumpMainMenu map_page=\"2\"]", "*advance", "ScSetFlag(\"E_COMMON_TIME\", 1)",
                           "@[JumpMainMenu time_advance=\"TRUE\"]"});
  Run("entry.evt", "*load");
  EXPECT_EQ(Global("g_load"), "start");
  Run("entry.evt", "*menu");
  EXPECT_EQ(Global("g_main"), "top");
  EXPECT_EQ(engine->GetFlagNum("T_AutoTimeProg"), 0.0);
  Run("entry.evt", "*outside");
  EXPECT_EQ(Global("g_main"), "outside");
  Run("entry.evt", "*advance");
  // The run before left "outside" here, so "top" shows that the menu was entered anew.
  // time_advance adds 1 to the time set in the script, 1 to 2, and marks the change in
  // T_AutoTimeProg, which the plain jump left at 0.
  EXPECT_EQ(Global("g_main"), "top");
  EXPECT_EQ(engine->GetFlagNum("E_COMMON_TIME"), 2.0);
  EXPECT_EQ(engine->GetFlagNum("T_AutoTimeProg"), 1.0);
}

TEST_F(FlowCommands, CheckDialogRepeatsUntilAnswered) {
  // -1 stands for no answer yet; otherwise it is the number of the button pressed. The source
  // reads this variable at each poll, so assigning to it later acts as the click.
  int answer = -1;
  SetDialogAnswerSource([&](C_DialogSet*) { return answer; });
  WriteLines("dlg.evt", {"*s", "g_polls = (g_polls or 0) + 1", "@[CheckDialog button_0=\"*yes\" button_1=\"no\"]",
                         "g_next = 1", "ScEnd()", "*yes", "g_yes = 1", "ScEnd()", "*no", "g_no = 1", "@[WaitClick]",
                         "@[Return]"});
  // Without the dialog the command does nothing.
  auto* dialog = base->windows.dialog;
  // With no dialog there is nothing to wait for, so the script must go straight on to g_next.
  base->windows.dialog = nullptr;
  Run("dlg.evt", "*s");
  EXPECT_EQ(Global("g_next"), "1");

  base->windows.dialog = dialog;
  struct Case { bool call; int answer; const char* want; };
  const Case cases[] = {{false, 0, "g_yes"}, {false, 1, "g_no"}, {true, 1, "g_no"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want + std::string(c.call ? " by call" : " by jump"));
    // The run without a dialog has set g_next and counted a poll, so both are cleared before they
    // are checked again.
    for (const char* g : {"g_polls", "g_next", "g_yes", "g_no"}) lua_pushnil(L), lua_setglobal(L, g);
    engine->callStack = CallStack{};
    std::string call = c.call ? " call=\"true\"" : "";
    WriteLines("dlg.evt", {"*s", "g_polls = (g_polls or 0) + 1",
                           "@[CheckDialog button_0=\"*yes\" button_1=\"no\"" + call + "]", "g_next = 1", "ScEnd()",
                           "*yes", "g_yes = 1", "ScEnd()", "*no", "g_no = 1", "@[WaitClick]", "@[Return]"});
    // Has to come before Run, or the answer of the case before would be taken at the very first
    // poll.
    answer = -1;
    Run("dlg.evt", "*s");
    engine->Update();
    engine->Update();
    // The same line runs again each frame; the lines before it do not.
    EXPECT_EQ(Global("g_polls"), "1");
    EXPECT_EQ(Global("g_next"), "nil");
    answer = c.answer;
    engine->Update();
    EXPECT_EQ(Global(c.want), "1");
    EXPECT_EQ(Global("g_next"), "nil");
    // *no stops at its click wait before reaching Return, so a call still has its one entry on the
    // stack, while a jump never added one.
    EXPECT_EQ(engine->callStack.files.size(), c.call ? 1u : 0u);
  }
}

// The opener must be handed the scene's own dialog and must not be called when there is none. The
// count stays 0 after the first run and reaches 1 after the second.
TEST_F(FlowCommands, ExitConfirmOpensOnTheDialogOnly) {
  int opened = 0;
  SetExitConfirmOpener([&](C_DialogSet* d) {
    EXPECT_EQ(d, base->windows.dialog);
    ++opened;
  });
  WriteLines("exit.evt", {"*s", "@[ExitConfirm]", "@[WaitClick]"});
  auto* dialog = base->windows.dialog;
  base->windows.dialog = nullptr;
  Run("exit.evt", "*s");
  EXPECT_EQ(opened, 0);
  base->windows.dialog = dialog;
  Run("exit.evt", "*s");
  EXPECT_EQ(opened, 1);
}

TEST_F(FlowCommands, ClickableJumpBindsTheWindowsClick) {
  SceneWindow* btn = AddWindow(base->windows.btnList, "BTN", 2);
  SceneWindow* sel = AddWindow(base->windows.selList, "SEL", 0);
  // Old bindings are put in so that the test shows them replaced: two click events become one, and
  // the window's own event is emptied.
  btn->eventStrings = {"old?*a", "old?*b"};
  btn->ownEvent = "hover?*h";
  // Without a type the command takes BTN, and without a page it takes page 0. Page 9 has no
  // window, so that line changes nothing. The last type has 13 letters, one more than the type
  // field holds, and is reported instead of being cut to another name.
  WriteLines("bind.evt", {"*s", "@[ClickableJump page=\"2\" file=\"a.evt\" label=\"*go\" get_number=\"T_Region\"]",
                          "@[ClickableJump type=\"SEL\" label=\"*here\" call=\"true\"]",
                          "@[ClickableJump page=\"9\" file=\"x.evt\"]",
                          "@[ClickableJump type=\"ABCDEFGHIJKLM\" file=\"x.evt\"]", "@[WaitClick]"});
  Run("bind.evt", "*s");
  EXPECT_EQ(btn->eventStrings, std::vector<std::string>{"a.evt?*go"});
  EXPECT_EQ(btn->ownEvent, "");
  EXPECT_EQ(btn->regionVariable, "T_Region");
  EXPECT_EQ(btn->owner, base.get());
  EXPECT_EQ(btn->clickCallback.operation, &SceneJumpEvent);
  // Without a file the string starts with the ? that parts file from label.
  EXPECT_EQ(sel->eventStrings, std::vector<std::string>{"?*here"});
  EXPECT_NE(sel->clickCallback.operation, nullptr);
  // call="true" binds a different operation from the plain jump, since a call has to remember
  // where to come back to.
  EXPECT_NE(sel->clickCallback.operation, &SceneJumpEvent);
  EXPECT_NE(debug.find("ClickableJump"), std::string::npos) << "an overlong type is reported";

  // The bound call runs the event and comes back to the clicked script.
  WriteLines("target.evt", {"*here", "g_called = 1", "@[Return]"});
  WriteLines("wait.evt", {"*s", "@[WaitClick]", "g_back = 1"});
  Run("wait.evt", "*s");
  engine->callStack = CallStack{};
  // Invokes the binding with a scene, file and label, as a click would. There is no Update before
  // the check, so the operation itself must run the event.
  sel->clickCallback.operation(base.get(), "target.evt", "*here");
  EXPECT_EQ(Global("g_called"), "1");
}

TEST_F(FlowCommands, RightClickTargetSetAndReset) {
  WriteLines("rc.evt", {"*set", "@[RClickEvent file=\"m.evt\" label=\"*menu\" call=\"True\"]", "ScEnd()", "*reset",
                        "@[RClickReset]", "ScEnd()", "*jump", "@[RClickEvent label=\"*j\"]", "ScEnd()"});
  Run("rc.evt", "*set");
  EXPECT_EQ(base->rclickSet, 1);
  EXPECT_EQ(base->rclickCall, 1);
  EXPECT_EQ(base->rclickFile, "m.evt");
  EXPECT_EQ(base->rclickLabel, "*menu");
  Run("rc.evt", "*reset");
  EXPECT_EQ(base->rclickSet, 0);
  EXPECT_EQ(base->rclickCall, 1);  // the call mode stays
  EXPECT_EQ(base->rclickFile, "");
  EXPECT_EQ(base->rclickLabel, "");
  // Reset left the call mode at 1, so the 0 below shows that a RClickEvent without call turns it
  // off rather than keeping it.
  Run("rc.evt", "*jump");
  EXPECT_EQ(base->rclickSet, 1);
  EXPECT_EQ(base->rclickCall, 0);
  EXPECT_EQ(base->rclickFile, "");
  EXPECT_EQ(base->rclickLabel, "*j");
}

TEST_F(FlowCommands, ChangeSceneRequestsTheSceneAndStoresTheBattleVariables) {
  struct Case {
    const char* name;
    std::string attrs;
    int scene;
    const char *mapFile, *returnFile, *returnLabel;
    double gameOver, randomFloor;
  };
  // Before each case: map "old.map", return file and label "oldf"/"oldl", lose 7, floor 9.
  const Case cases[] = {
      {"battle with everything", " type=\"3D\" map=\"m1.map\" return_file=\"r.evt\" return_label=\"*back\" "
                                 "gameover=\"false\" randomFloor=\"3\"",
       kSceneGame, "m1.map", "r.evt", "*back", 0, 3},
      {"full-width type, label only", " type=\"\x82\x52\x82\x63\" return_label=\"*back\"", kSceneGame, "old.map",
       "cs.evt", "*back", 1, 9},
      {"lower case, nothing else", " type=\"3d\" randomFloor=\"0\"", kSceneGame, "old.map", "", "", 1, 9},
      {"full-width lower case", " type=\"\x82\x52\x82\x84\" return_file=\"r.evt\"", kSceneGame, "old.map", "r.evt", "",
       1, 9},
      {"adventure writes no variable", " type=\"2D\" map=\"m1.map\" gameover=\"false\"", kSceneSandBox, "old.map",
       "oldf", "oldl", 7, 9},
      {"full-width adventure", " type=\"\x82\x51\x82\x84\"", kSceneSandBox, "old.map", "oldf", "oldl", 7, 9},
      {"viewer", " type=\"viewer\"", kSceneViewer, "old.map", "oldf", "oldl", 7, 9},
      {"unknown type", " type=\"4D\" map=\"m1.map\"", -1, "old.map", "oldf", "oldl", 7, 9},
      {"no type", " map=\"m1.map\"", -1, "old.map", "oldf", "oldl", 7, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // -1 means that no scene is requested; without the reset, an unknown type would seem to ask
    // for the scene of the case before.
    base->requestedNextScene = -1;
    // These values differ from what the command writes by default, so a variable left alone can be
    // told from one that was written.
    engine->SetFlagStr("T_BattleMapFile", "old.map");
    engine->SetFlagStr("T_BattleReturnFile", "oldf");
    engine->SetFlagStr("T_BattleReturnLabel", "oldl");
    engine->SetFlagNum("T_BattleIsLoseGameOver", 7);
    engine->SetFlagNum("T_BattleRandomFloor", 9);
    WriteLines("cs.evt", {"*s", "@[ChangeScene" + c.attrs + "]", "@[WaitClick]"});
    Run("cs.evt", "*s");
    EXPECT_EQ(base->requestedNextScene, c.scene);
    EXPECT_EQ(engine->GetFlagStr("T_BattleMapFile"), c.mapFile);
    EXPECT_EQ(engine->GetFlagStr("T_BattleReturnFile"), c.returnFile);
    EXPECT_EQ(engine->GetFlagStr("T_BattleReturnLabel"), c.returnLabel);
    EXPECT_EQ(engine->GetFlagNum("T_BattleIsLoseGameOver"), c.gameOver);
    EXPECT_EQ(engine->GetFlagNum("T_BattleRandomFloor"), c.randomFloor);
  }
}

TEST_F(FlowCommands, ExitGameEndsTheMainLoop) {
  // A quit already posted would make the check after the run pass without the command having done
  // anything.
  ASSERT_FALSE(QuitPosted());
  WriteLines("end.evt", {"*s", "@[ExitGame]", "g_after = 1"});
  Run("end.evt", "*s");
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(Global("g_after"), "1");  // the frame finishes; the loop ends after it
}

// Back at the title, nothing of the story may show or be saved: the event picture, the
// meshes of its three parts and both save records go; a fourth stand character stays.
TEST_F(FlowCommands, ResetTitleLeavesNothingOfTheStoryToShowOrSave) {
  // The loop below uses all four characters, so the test stops here if fewer were made.
  ASSERT_EQ(base->pictures.InitStandCharas(4), 4);
  base->pictures.solidEvent->active = 1;
  for (int k = 0; k < 4; ++k) {
    // Gives each mesh something to lose: it takes part in drawing and its position list is not
    // empty.
    SolidMeshPage* m = base->pictures.StandChara(k)->FrontMesh();
    m->composite = 1;
    m->positions = {0, 0, 0};
  }
  // Both records are globals, filled here so that the empty names at the end can only come from
  // the command.
  g_Checkpoint.eventFile = "story.evt";
  g_SaveRecord.saveName = "chapter";
  WriteLines("title.evt", {"*s", "@[ResetTitle]"});
  Run("title.evt", "*s");
  EXPECT_EQ(base->pictures.solidEvent->active, 0);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    SolidMeshPage* m = base->pictures.StandChara(k)->FrontMesh();
    EXPECT_EQ(m->composite, 0);
    EXPECT_FALSE(m->HasPositions());
  }
  EXPECT_TRUE(base->pictures.StandChara(3)->FrontMesh()->HasPositions());
  EXPECT_TRUE(g_Checkpoint.eventFile.empty());
  EXPECT_TRUE(g_SaveRecord.saveName.empty());
}

TEST_F(FlowCommands, JumpURLOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  sys::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // The window mode is global and the cases overwrite it, so it is put back at the end for the
  // tests that follow.
  const uint8_t savedMode = g_WindowMode, savedRequest = g_WindowModeRequest;
  struct Case { const char* url; bool opens; };
  // The scheme may be in either letter case and the address is passed on as written, but something
  // must follow the slashes. Other schemes, plain paths and an empty text never reach the opener.
  const Case cases[] = {
      {"https://example.com/page?a=1", true},
      {"HTTP://example.com", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    // Full screen: an address that opens makes the game a window first; a refused one
    // leaves the screen as it is.
    g_WindowMode = 0;
    g_WindowModeRequest = 0;
    WriteLines("url.evt", {"*s", std::string("@[JumpURL url=\"") + c.url + "\"]", "@[WaitClick]"});
    Run("url.evt", "*s");
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(g_WindowMode, c.opens ? 1 : 0);
    EXPECT_EQ(g_WindowModeRequest, c.opens ? 1 : 0);
  }
  g_WindowMode = savedMode;
  g_WindowModeRequest = savedRequest;
}

TEST_F(FlowCommands, IfLevelsNestToSevenAndAnEighthReusesTheSeventh) {
  // Seven levels, the innermost taken; an eighth If reuses the seventh level.
  std::vector<std::string> lines = {"*s"};
  // The levels ask for at least 0 up to at least 6, so a T_x of 10 satisfies all seven.
  for (int i = 0; i < 7; ++i) lines.push_back("@[If exp=\"{&T_x}>=" + std::to_string(i) + "\"]");
  for (const char* l : {"g_seven = 1", "@[WaitClick]", "@[If exp=\"{&T_x}>=99\"]", "g_eight = 1", "@[WaitClick]",
                        "@[Endif]", "g_after_eight = 1", "@[WaitClick]"})
    lines.push_back(l);
  WriteLines("nest.evt", lines);
  engine->SetFlagNum("T_x", 10);
  Run("nest.evt", "*s");
  EXPECT_EQ(Global("g_seven"), "1");
  // Depth counts from 0, so seven open levels give 6.
  EXPECT_EQ(engine->ifStack.depth, 6);
  Click();
  EXPECT_EQ(Global("g_eight"), "nil");  // the eighth level's branch does not hold
  EXPECT_EQ(Global("g_after_eight"), "1");
  EXPECT_EQ(engine->ifStack.depth, 5);  // the eighth Endif closed the reused level

  // A false level anywhere in the seven skips everything inside it.
  struct Case { double x; bool innerRuns; };
  // With 6 even the innermost level holds, and with 5 only that one fails. With 0 the second level
  // fails already, so the Ifs inside it are skipped but must still be matched with their own
  // Endifs.
  const Case cases[] = {{6, true}, {5, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    std::vector<std::string> l = {"*s"};
    for (int i = 0; i < 7; ++i) l.push_back("@[If exp=\"{&T_x}>=" + std::to_string(i) + "\"]");
    l.push_back("g_inner = 1");
    for (int i = 0; i < 7; ++i) l.push_back("@[Endif]");
    l.push_back("g_out = 1");
    lua_pushnil(L), lua_setglobal(L, "g_inner");
    lua_pushnil(L), lua_setglobal(L, "g_out");
    WriteLines("nest7.evt", l);
    // The first script ended with levels still open at depth 5, which would leave too few for the
    // seven here.
    engine->ClearIfStack();
    engine->SetFlagNum("T_x", c.x);
    Run("nest7.evt", "*s");
    EXPECT_EQ(Global("g_inner"), c.innerRuns ? "1" : "nil");
    EXPECT_EQ(Global("g_out"), "1");
    // Back at -1, so every Endif closed one level, whether its branch ran or was skipped.
    EXPECT_EQ(engine->ifStack.depth, -1);
  }
}

TEST_F(FlowCommands, LoopCountsRunTheBodyAtLeastOnce) {
  struct Case { const char* attr; int runs; };
  // The count is looked at after the body has run, so 0 and an absent count still give one pass.
  const Case cases[] = {{" count=\"3\"", 3}, {" count=\"1\"", 1}, {" count=\"0\"", 1}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    lua_pushnil(L), lua_setglobal(L, "g_n");
    // g_n begins as nil, which the script reads as 0, so three passes give 3.
    WriteLines("loop.evt", {"*s", std::string("@[Loop") + c.attr + "]", "g_n = (g_n or 0) + 1", "@[EndLoop]"});
    Run("loop.evt", "*s");
    EXPECT_EQ(Global("g_n"), std::to_string(c.runs));
  }
}

}  // namespace
