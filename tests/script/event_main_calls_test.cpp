// Starting events, .lua events across frames, jumps, calls and returns within and across
// files, the menu call, and the script position that checkpoints carry.
#include <string>
#include <vector>

#include "support/event_main_fixture.h"

namespace {

using Calls = EngineTest;

TEST_F(Calls, CallsAndReturnsWithinAndAcrossFiles) {
  WriteLines("main.evt", {"*start", "g_log = 'a'", "ScEventCall('', 'sub')", "g_log = g_log .. 'c'",
                          "ScEventCall('other.evt', 'entry')", "g_log = g_log .. 'e'", "ScEnd()", "*sub",
                          "g_log = g_log .. 'b'", "ScReturn()"});
  WriteLines("other.evt", {"g_log = g_log .. 'X'", "*entry", "g_log = g_log .. 'd'", "@[Return]"});
  Start("main.evt", "start");
  // All in the first frame: nothing waits.
  EXPECT_EQ(Global("g_log"), "abcde");
  EXPECT_EQ(engine->callStack.callDepth, 0);
  EXPECT_FALSE(engine->ScriptRunning());
  EXPECT_EQ(scene.fields.eventState, 0);
  // Every load runs the two start-up files again: the start, two returns and the call.
  EXPECT_EQ(Global("g_loads"), "4");
}

TEST_F(Calls, CallFromOutsideTheRunnerComesBackToTheLineTheScriptStoppedAt) {
  WriteLines("main.evt", {"g_log = 'a'", "@[WaitClick]", "g_log = g_log .. 'b'", "@[WaitClick]",
                          "g_log = g_log .. 'c'"});
  WriteLines("macro.evt", {"*m", "g_log = g_log .. 'M'", "@[Return]"});
  struct Case {
    const char* name;
    const char* file;
    const char* label;
  };
  const Case cases[] = {
      {"into another file", "macro.evt", "m"},
      {"to a label of the same file", "", "here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!*c.file) {
      WriteLines("main.evt", {"g_log = 'a'", "@[WaitClick]", "g_log = g_log .. 'b'", "@[WaitClick]",
                              "g_log = g_log .. 'c'", "ScEnd()", "*here", "g_log = g_log .. 'M'", "@[Return]"});
    }
    Start("main.evt");
    ASSERT_EQ(Global("g_log"), "a");
    // As a scene or a control does it, between two frames.
    ASSERT_EQ(engine->CallLabel(c.label, c.file, false), 0);
    engine->ClearWaits();
    engine->Update();
    EXPECT_EQ(Global("g_log"), "aMb");
    EXPECT_EQ(engine->FileName(), "main.evt");
    EXPECT_EQ(engine->callStack.callDepth, 0);
    engine->ResetScript();
  }
}

TEST_F(Calls, JumpsKeepTheCallStackAndClearTheIfStack) {
  WriteLines("a.evt", {"ScEventCall('b.evt', '')", "g_back = 1"});
  WriteLines("b.evt", {"@[If true]", "ScEventJump('', 'there')", "g_skipped = 1", "*there", "@[Probe]",
                       "ScEventJump('c.evt', 'go')"});
  WriteLines("c.evt", {"g_c0 = 1", "*go", "@[Probe]", "@[Return]"});
  Start("a.evt");
  EXPECT_EQ(Global("g_skipped"), "nil");
  EXPECT_EQ(Global("g_c0"), "nil");
  EXPECT_EQ(Global("g_back"), "1");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0], std::make_pair(-1, 4));
  EXPECT_EQ(probes[1], std::make_pair(-1, 2));
  EXPECT_EQ(engine->callStack.callDepth, 0);
  // A start at a missing label runs the file from its first line.
  Start("c.evt", "nowhere");
  EXPECT_EQ(Global("g_c0"), "1");
}

TEST_F(Calls, CallStackIsBoundAt99) {
  // Runaway recursion: without a bound this never ends.
  WriteLines("rec.evt", {"*rec", "g_depth = (g_depth or 0) + 1", "ScEventCall('', 'rec')", "g_after = 1"});
  Start("rec.evt");
  EXPECT_EQ(Global("g_depth"), "100");
  EXPECT_EQ(engine->callStack.callDepth, 99);
  EXPECT_NE(debug.find("call refused"), std::string::npos);
  EXPECT_EQ(Global("g_after"), "1");  // the refused call goes on after its line
  // All 99 are what a checkpoint carries.
  std::string file;
  int line = 0;
  std::vector<std::string> files;
  std::vector<int> lines;
  engine->GetSaveState(file, line, files, lines);
  EXPECT_EQ(files.size(), 99u);
  EXPECT_EQ(lines.size(), 99u);
  EXPECT_EQ(lines[0], 3);
  EXPECT_EQ(engine->CallMenuLabel("rec", ""), -1);
  EXPECT_EQ(engine->BeginMenuCall("rec.evt", "rec"), -1);
  EXPECT_EQ(engine->callStack.callDepth, 99);
  // Returns unwind it, and one more is refused with a report.
  for (int i = 0; i < 99; ++i) engine->ReturnFromCall();
  EXPECT_EQ(engine->callStack.callDepth, 0);
  debug.clear();
  EXPECT_EQ(engine->ReturnFromCall(), -1);
  EXPECT_FALSE(debug.empty());
}

TEST_F(Calls, SavedPositionAndRestore) {
  std::string file;
  int line = 7;
  std::vector<std::string> files = {"x"};
  std::vector<int> lines = {1};
  engine->GetSaveState(file, line, files, lines);
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(lines.empty());

  WriteLines("a.evt", {"-", "g_log = g_log .. 'a'", "ScEnd()"});
  WriteLines("b.evt", {"-", "g_log = g_log .. 'b'", "ScReturn()"});
  WriteLines("c.evt", {"-", "g_log = g_log .. 'c'", "ScReturn()"});
  WriteLines("d.evt", {"g_log = 'd'", "@[WaitClick]", "ScReturn()"});
  engine->waits.waitMs = 50;
  engine->waits.keyWait = 13;
  scene.fields.autoCountdown = 9;
  engine->RestoreSaveState("d.evt", 0, &scene, {"a.evt", "b.evt", "c.evt"}, {1, 1, 1});
  EXPECT_EQ(engine->callStack.callDepth, 3);
  EXPECT_EQ(engine->waits.waitMs, 0);
  EXPECT_EQ(engine->waits.keyWait, 0);
  EXPECT_EQ(scene.fields.autoCountdown, -1);
  EXPECT_EQ(scene.fields.eventState, 2);
  engine->Update();
  engine->GetSaveState(file, line, files, lines);
  EXPECT_EQ(file, "d.evt");
  EXPECT_EQ(line, 0);  // the line before the click wait
  EXPECT_EQ(files, (std::vector<std::string>{"a.evt", "b.evt", "c.evt"}));
  engine->ClearWaits();
  engine->Update();
  EXPECT_EQ(Global("g_log"), "dcba");
  EXPECT_EQ(engine->callStack.callDepth, 0);

  // A saved stack of 100 entries, or one whose halves differ, restores as empty.
  engine->RestoreSaveState("a.evt", 0, &scene, std::vector<std::string>(100, "a.evt"), std::vector<int>(100, 1));
  EXPECT_EQ(engine->callStack.callDepth, 0);
  engine->RestoreSaveState("a.evt", 0, &scene, {"a.evt", "b.evt"}, {1});
  EXPECT_EQ(engine->callStack.callDepth, 0);
  engine->ResetScript();

  // The If state of a save: a depth outside the seven levels reads as an empty stack.
  IfLevel levels[IfStack::kLevels] = {{1, 1, 0}, {1, 0, 0}};
  struct Case { int depth; int expected; bool kept; };  // kept: the records were taken
  for (const Case c : {Case{1, 1, true}, Case{-1, -1, true}, Case{6, 6, true}, Case{7, -1, false},
                       Case{-5, -1, false}, Case{1000, -1, false}}) {
    engine->RestoreIfState(levels, c.depth);
    EXPECT_EQ(engine->ifStack.depth, c.expected) << c.depth;
    EXPECT_EQ(engine->ifStack.levels[0].taken, c.kept ? 1 : 0) << c.depth;
  }
  engine->ClearIfStack();
}

TEST_F(Calls, MenuCallOverAClickWait) {
  WriteLines("main.evt", {"g_x = 1", "ScWaitClick()", "g_after = 1"});
  WriteLines("menu.evt", {"*m", "@[If true]", "g_menu = (g_menu or 0) + 1", "@[Return]"});
  Start("main.evt");
  EXPECT_EQ(scene.fields.eventState, 3);
  engine->IfCommand([] { return true; });  // an open level the menu must not lose
  scene.menuOpen = true;
  ASSERT_EQ(engine->BeginMenuCall("menu.evt", "m"), 0);
  EXPECT_EQ(engine->callStack.menuDepth, 1);
  EXPECT_EQ(engine->waits.clickWait, 0);
  engine->Update();
  EXPECT_EQ(Global("g_menu"), "1");
  EXPECT_EQ(scene.endMenuCalls, 1);
  EXPECT_EQ(engine->callStack.menuDepth, -1);
  EXPECT_EQ(engine->ifStack.depth, 0);  // recalled as it was before the menu
  // Back on the waiting line, which waits again.
  EXPECT_EQ(Global("g_after"), "nil");
  EXPECT_EQ(engine->waits.clickWait, 1);
  engine->ClearWaits();
  engine->Update();
  EXPECT_EQ(Global("g_after"), "1");
  engine->ClearIfStack();
}

TEST_F(Calls, NoSaveCallsAndSaveAtNextReturn) {
  WriteLines("a.evt", {"@[Probe]", "@[Return]"});
  WriteLines("0first.evt", {"g_first = 1", "@[WaitClick]"});
  Start("0first.evt");
  engine->CallLabel("", "a.evt", true);
  EXPECT_FALSE(scene.saveUpdate);
  scene.saveAtNextReturn = true;
  engine->Update();
  EXPECT_TRUE(scene.saveUpdate);
  EXPECT_FALSE(scene.saveAtNextReturn);
  // Jumping on from the first script re-applies the message speed.
  engine->ClearWaits();
  engine->JumpToLabel("", "");
  EXPECT_EQ(scene.messageSpeedApplied, 1);
  engine->ResetScript();
}

TEST_F(Calls, LuaEventWaitsAcrossFrames) {
  Write("ev.lua", "g_top = 1\nfunction ev() g_s = 1 ScWait(500) g_s = 2 end\n");
  g_FrameMs = 100;
  Start("ev.lua", "ev");
  EXPECT_EQ(Global("g_top"), "1");
  EXPECT_EQ(Global("g_s"), "1");
  EXPECT_TRUE(engine->LuaEventRunning());
  for (int i = 0; i < 4; ++i) {
    engine->Update();
    EXPECT_EQ(Global("g_s"), "1") << i;
  }
  EXPECT_EQ(scene.fields.eventState, 2);
  engine->Update();  // 500 ms reached
  EXPECT_EQ(Global("g_s"), "2");
  EXPECT_FALSE(engine->LuaEventRunning());
  EXPECT_EQ(scene.fields.eventState, 0);
  EXPECT_EQ(scene.fields.prevEventState, 2);

  // A wait in the file's own chunk (run in a protected call) is refused, not skipped
  // silently with the rest of the chunk.
  Write("top.lua", "g_t = 1\nScWait(10)\ng_t = 2\n");
  debug.clear();
  engine->StartEvent("top.lua", "nothing", &scene);
  EXPECT_EQ(Global("g_t"), "1");
  EXPECT_EQ(engine->waits.waitMs, 0);
  EXPECT_NE(debug.find("top.lua"), std::string::npos);
  engine->ResetScript();
  // The same for the start-up files every load runs on the line thread, after lines ran.
  Write("globalData.lua", "g_gd = 1\nScWait(50)\ng_gd = 2\n");
  WriteLines("l.evt", {"g_l = 1"});
  Start("l.evt");
  Start("l.evt");
  EXPECT_EQ(Global("g_gd"), "1");
  EXPECT_EQ(Global("g_l"), "1");
  EXPECT_EQ(engine->waits.waitMs, 0);
  EXPECT_NE(debug.find("globalData.lua"), std::string::npos);
}

TEST_F(Calls, FailingLuaEventsAreReportedEachFrameUntilReset) {
  Write("bad.lua", "function bad() g_b = 1 error('broken event') end\nfunction good() g_g = 1 end\n");
  EXPECT_EQ(Start("bad.lua", "bad"), -1);
  EXPECT_NE(debug.find("broken event"), std::string::npos);
  debug.clear();
  EXPECT_EQ(engine->Update(), -1);
  EXPECT_FALSE(debug.empty());
  EXPECT_TRUE(engine->LuaEventRunning());
  // A missing function fails the same way.
  engine->ResetScript();
  EXPECT_EQ(engine->Update(), 0);
  EXPECT_EQ(Start("bad.lua", "no_such_function"), -1);
  // A new event after the reset runs on a fresh thread.
  engine->ResetScript();
  EXPECT_EQ(Start("bad.lua", "good"), 0);
  EXPECT_EQ(Global("g_g"), "1");
}

TEST_F(Calls, ResetScriptReplacesASuspendedEvent) {
  Write("ev.lua", "function a() g_a = 1 ScWait(100) g_a = 2 end\nfunction b() g_b = 1 end\n");
  Start("ev.lua", "a");
  EXPECT_EQ(Global("g_a"), "1");
  engine->ResetScript();
  Start("ev.lua", "b");
  EXPECT_EQ(Global("g_b"), "1");
  EXPECT_EQ(Global("g_a"), "1");  // the old function is not resumed in b's place
  EXPECT_FALSE(engine->LuaEventRunning());
}

TEST_F(Calls, LuaEventsThatJumpOrReturn) {
  // A .lua event that jumps to an event file from inside its function and then waits:
  // the file runs in the same frame step, and the function is given up with its thread.
  Write("j.lua", "function j() ScEventJump('f.evt', 'in') g_j = 1 ScWait(16) g_j = 2 end\n");
  WriteLines("f.evt", {"g_f0 = 1", "*in", "g_f = 1", "@[WaitClick]", "g_f2 = 1"});
  Start("j.lua", "j");
  EXPECT_EQ(Global("g_j"), "1");
  EXPECT_FALSE(engine->LuaEventRunning());
  EXPECT_TRUE(engine->ScriptRunning());
  EXPECT_EQ(Global("g_f"), "1");
  EXPECT_EQ(Global("g_f0"), "nil");
  engine->Update();
  engine->Update();
  EXPECT_EQ(Global("g_j"), "1");
  engine->ResetScript();
  // An .evt line that starts a .lua event leaves the runner without a line.
  Write("e.lua", "function e() g_e = 1 end\n");
  WriteLines("g.evt", {"ScEventJump('e.lua', 'e')", "g_not = 1"});
  Start("g.evt");
  EXPECT_EQ(Global("g_not"), "nil");
  EXPECT_EQ(scene.fields.eventState, 2);
  engine->Update();
  EXPECT_EQ(Global("g_e"), "1");
  EXPECT_EQ(scene.fields.eventState, 0);
}

TEST_F(Calls, EventFilesStayInsideTheGameFolder) {
  std::filesystem::create_directories("../orvanta_outside");
  WriteLines("../orvanta_outside/x.evt", {"g_outside = 1"});
  Write("../orvanta_outside/x.lua", "g_outside_lua = 1\nfunction f() g_outside_f = 1 end\n");
  Start("../orvanta_outside/x.evt");
  EXPECT_EQ(Global("g_outside"), "nil");
  EXPECT_FALSE(engine->ScriptRunning());
  debug.clear();
  EXPECT_EQ(Start("../orvanta_outside/x.lua", "f"), -1);
  EXPECT_EQ(Global("g_outside_lua"), "nil");
  EXPECT_EQ(Global("g_outside_f"), "nil");
  EXPECT_NE(debug.find("refused"), std::string::npos);
  engine->ResetScript();
  std::filesystem::remove_all("../orvanta_outside");
}

}  // namespace

namespace {

TEST_F(EngineTest, InitReadsTheGalleryAndLeavesTheStateStackAlone) {
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(engine->gallery.GroupCount(), 2);
  EXPECT_EQ(engine->gallery.PartCount(0), 2);
  // Named calls share the globals of the lines.
  WriteLines("def.evt", {"g_v = 0", "*f", "g_v = g_v + 1"});
  Start("def.evt");
  lua_getglobal(L, "g_v");
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_pop(L, 1);
  luaL_dostring(L, "function bump() g_v = g_v + 10 end");
  EXPECT_EQ(engine->CallLuaFunction("bump"), 0);
  EXPECT_EQ(Global("g_v"), "11");
  EXPECT_EQ(engine->CallLuaFunction("missing"), -1);
}

}  // namespace
