// The frame step and the line runner: waits, loops, If blocks, compare jumps, text
// paragraphs, read marks and the reports of lines that fail.
#include <string>
#include <vector>

#include "support/event_main_fixture.h"

namespace {

using Runner = EngineTest;

// Lets a test line move the place the way the background command does.
C_EventMain* g_placeEngine = nullptr;
int SetPlaceForTest(lua_State* L) {
  g_placeEngine->placeNo = static_cast<int>(luaL_checkinteger(L, 1));
  return 0;
}

TEST_F(Runner, TimeWaitEndsInTheFrameThatReachesItAndGoesOnThere) {
  struct Case { int frameMs; int updatesUntilResumed; };
  const Case cases[] = {{40, 4}, {50, 3}, {99, 3}, {100, 2}, {250, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameMs);
    lua_pushnil(L), lua_setglobal(L, "g_b");
    lua_pushnil(L), lua_setglobal(L, "g_c");
    lua_pushnil(L), lua_setglobal(L, "g_d");
    WriteLines("wait.evt", {"g_a = 1", "ScWait(100)", "g_b = 1", "ScWait(100) g_c = 1", "g_d = 1"});
    g_FrameMs = c.frameMs;
    ASSERT_EQ(Start("wait.evt"), 0);
    EXPECT_EQ(scene.fields.eventState, 2);
    int updates = 1;
    while (Global("g_b") == "nil" && updates < 20) {
      engine->Update();
      ++updates;
    }
    EXPECT_EQ(updates, c.updatesUntilResumed);
    // The rest of a waiting line runs at once; the runner stops after it.
    EXPECT_EQ(Global("g_c"), "1");
    EXPECT_EQ(Global("g_d"), "nil");
    EXPECT_EQ(engine->waits.waitMs, 100);
    engine->waits.waitMs = 0;
    engine->Update();
    EXPECT_EQ(Global("g_d"), "1");
    EXPECT_FALSE(engine->ScriptRunning());
    EXPECT_EQ(engine->currentLine, -1);
    EXPECT_EQ(scene.fields.eventState, 0);
  }
}

TEST_F(Runner, WaitCommandsAndTheResumeLineOfAClickWait) {
  WriteLines("click.evt", {"*top", "g_x = 1", "@[WaitClick]", "g_y = 1", "@[Wait]", "g_z = 1"});
  Start("click.evt");
  EXPECT_EQ(Global("g_x"), "1");
  EXPECT_EQ(Global("g_y"), "nil");
  EXPECT_EQ(scene.fields.eventState, 3);
  // What a checkpoint carries: the line before the waiting one, so a load shows it again.
  EXPECT_EQ(engine->ResumeLine(), 1);
  EXPECT_EQ(scene.checkpoints, 2);  // the load and the click wait
  engine->Update();
  EXPECT_EQ(Global("g_y"), "nil");
  engine->EndKeyWait();
  engine->Update();
  EXPECT_EQ(Global("g_y"), "1");
  EXPECT_EQ(Global("g_z"), "nil");
  // A key wait ends in the frame the key is down; the lines go on in the next one.
  WriteLines("key.evt", {"ScWaitKey(13)", "g_k = 1"});
  Start("key.evt");
  EXPECT_EQ(scene.fields.eventState, 3);
  scene.keyDown = 13;
  engine->Update();
  EXPECT_EQ(Global("g_k"), "nil");
  EXPECT_EQ(scene.fields.eventState, 2);
  engine->Update();
  EXPECT_EQ(Global("g_k"), "1");
}

TEST_F(Runner, LoopsNestToFourAndAFifthIsNotPushed) {
  struct Case { std::vector<std::string> loops; int expected; bool tooDeep; };
  const Case cases[] = {
      {{"3"}, 3, false},
      {{"1"}, 1, false},
      {{"0"}, 1, false},  // a body runs at least once
      {{"-2"}, 1, false},
      {{"2", "3"}, 6, false},
      {{"2", "3", "2", "2"}, 24, false},
      // The fifth is not pushed, so its EndLoop closes the fourth and the last one finds
      // nothing open.
      {{"2", "2", "2", "2", "9"}, 16, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"g_n = 0"};
    for (const auto& n : c.loops) lines.push_back("ScLoop(" + n + ")");
    lines.push_back("g_n = g_n + 1");
    for (size_t i = 0; i < c.loops.size(); ++i) lines.push_back("ScEndLoop()");
    lines.push_back("g_done = g_n");
    WriteLines("loop.evt", lines);
    debug.clear();
    Start("loop.evt");
    SCOPED_TRACE(lines.size());
    EXPECT_EQ(Global("g_done"), std::to_string(c.expected));
    EXPECT_EQ(engine->loopStack.depth, -1);
    // "ループのネストが制限数を超えています"
    EXPECT_EQ(debug.find("\x83\x8B\x81\x5B\x83\x76") != std::string::npos, c.tooDeep) << debug;
  }
}

TEST_F(Runner, CompareJumpsOnNumbersAndTexts) {
  struct Case { const char* left; const char* op; const char* right; const char* result; };
  const Case cases[] = {
      {"1", ">", "2", "no"},
      {"2", ">", "1", "yes"},
      {"1.0005", "==", "1", "yes"},
      {"1", ">=", "1.0005", "no"},
      {"'10'", ">", "9", "yes"},     // a number on one side: both read as numbers
      {"'10'", ">", "'9'", "no"},    // two texts: byte order
      {"'abc'", "==", "'abc'", "yes"},
      {"'b'", "<", "'ab'", "no"},
      {"'x'", "==", "0", "yes"},     // a text that is no number reads 0
      {"1", "=>", "2", "fell"},      // no such operator: no jump
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + c.op + c.right);
    WriteLines("cmp.evt", {"@[If true]", std::string("ScCompJump(") + c.left + ", '" + c.op + "', " + c.right +
                                             ", 'yes', '*no')",
                           "@[Probe]", "g_r = 'fell'", "ScEnd()", "*yes", "@[Probe]", "g_r = 'yes'", "ScEnd()",
                           "*no", "@[Probe]", "g_r = 'no'", "ScEnd()"});
    probes.clear();
    Start("cmp.evt");
    EXPECT_EQ(Global("g_r"), c.result);
    // The jump clears the If stack, whether it jumped or not.
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].first, -1);
  }
  // Inside a menu call the If stack stays.
  engine->callStack.menuDepth = 0;
  WriteLines("cmp.evt", {"@[If true]", "ScCompJump(1, '>', 2, 'yes', 'no')", "*no", "@[Probe]"});
  probes.clear();
  Start("cmp.evt");
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0], std::make_pair(0, 3));
}

TEST_F(Runner, IfBlocksSkipUntakenBranchesWithoutEvaluatingThem) {
  WriteLines("if.evt", {"@[If true]", "g_a = 1", "@[Else]", "g_b = 1", "@[If true]", "g_c = 1", "@[If true]",
                        "g_e = 1", "@[Endif]", "@[Endif]", "@[Endif]", "g_d = 1", "@[If false]", "g_f = 1",
                        "@[If true]", "g_g = 1", "@[Endif]", "@[Else]", "g_h = 1", "@[Endif]", "@[Probe]"});
  Start("if.evt");
  EXPECT_EQ(Global("g_a"), "1");
  for (const char* g : {"g_b", "g_c", "g_e", "g_f", "g_g"}) EXPECT_EQ(Global(g), "nil") << g;
  EXPECT_EQ(Global("g_d"), "1");
  EXPECT_EQ(Global("g_h"), "1");
  EXPECT_EQ(conditionsEvaluated, 2);  // the two outer Ifs only
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].first, -1);
  // A skip that never finds its stop line ends the script.
  WriteLines("open.evt", {"@[If false]", "g_never = 1"});
  Start("open.evt");
  EXPECT_EQ(Global("g_never"), "nil");
  EXPECT_FALSE(engine->ScriptRunning());
  engine->ClearIfStack();
}

TEST_F(Runner, EndRequestsLabelsAndReadMarks) {
  WriteLines("end.evt", {"ScEnd()"});
  Start("end.evt");
  EXPECT_EQ(engine->currentLine, -1);
  EXPECT_EQ(scene.fields.eventState, 0);
  // With a trailing space it is an ordinary (failing) Lua line; the runner goes on.
  WriteLines("end.evt", {"ScEnd() ", "g_after = 1"});
  Start("end.evt");
  EXPECT_EQ(Global("g_after"), "1");

  WriteLines("read.evt", {"*one", "g_i = 1", "@[WaitClick]", "g_j = 1", "@[WaitClick]", "ScEnd()", "*one"});
  Start("read.evt", "one");
  EXPECT_EQ(engine->CurrentLabel(), "*one");
  EXPECT_EQ(engine->LabelOffset(), 2);
  EXPECT_FALSE(engine->IsAlreadyRead());
  engine->ClearWaits();
  engine->Update();
  engine->ClearWaits();
  engine->Update();  // first pass reached offset 5
  Start("read.evt", "one");  // the first of two identical labels
  EXPECT_EQ(engine->LabelLine(), 0);
  EXPECT_TRUE(engine->IsAlreadyRead());
  engine->ClearWaits();
  engine->Update();
  EXPECT_TRUE(engine->IsAlreadyRead());  // offset 4
  engine->ClearWaits();
  engine->Update();
  EXPECT_FALSE(engine->ScriptRunning());
  EXPECT_EQ(engine->GetReadMarks().files.at("read.evt").at("*one"), 5);
}

TEST_F(Runner, TextParagraphsGoToTheDefaultTarget) {
  // Two lines of text: "あい" and "う".
  Write("text.evt", "\x82\xa0\x82\xa2\n\x82\xa4\n@[Probe]\nScLoop(2)\n\x82\xa6\nScEndLoop()\n");
  Start("text.evt");
  ASSERT_EQ(scene.texts.size(), 3u);
  EXPECT_EQ(scene.texts[0], "MES 0: \x82\xa0\x82\xa2<n>\x82\xa4<n>");
  EXPECT_EQ(probes[0].second, 2);  // the joined line keeps every later line's index
  // The target can change between two runs of the same paragraph.
  scene.texts.clear();
  engine->textTargetType = "PLN";
  engine->textTargetPage = 2;
  Start("text.evt", "");
  ASSERT_EQ(scene.texts.size(), 3u);
  EXPECT_EQ(scene.texts[2], "PLN 2: \x82\xa6<n>");
}

TEST_F(Runner, LinesRunAgainGiveTheSameResults) {
  // A loop whose body mixes a paragraph (never cached), a line that waits twice (its
  // thread is given up), a failing line and plain lines, then a second file whose lines
  // stand at the same indices.
  Write("again.evt",
        "g_n = 0 g_m = 0\nScLoop(3)\n\x82\xa0\ng_n = g_n + 1\nScWait(1) ScWait(1) g_never = 1\nerror('x')\n"
        "g_m = g_m + 2\nScEndLoop()\nScEventJump('again2.evt', '')\n");
  WriteLines("again2.evt", {"g_k = 10", "g_k = g_k * 2", "g_k = g_k + g_n", "g_k = g_k + g_m"});
  Start("again.evt");
  for (int i = 0; i < 10 && engine->ScriptRunning(); ++i) {
    engine->ClearWaits();
    engine->Update();
  }
  EXPECT_EQ(Global("g_n"), "3");
  EXPECT_EQ(Global("g_m"), "6");
  EXPECT_EQ(Global("g_never"), "nil");
  EXPECT_EQ(Global("g_k"), "29");
  EXPECT_EQ(scene.texts.size(), 3u);
}

TEST_F(Runner, FailedLinesAndUnknownCommandsAreReported) {
  WriteLines("bad.evt", {"x = = 1", "error('boom')", "@[NoSuchCommand a=\"1\"]", "@[Probe]", "g_done = 1"});
  Start("bad.evt");
  EXPECT_EQ(Global("g_done"), "1");
  const std::string command = "\x83\x52\x83\x7D\x83\x93\x83\x68\x81\x46";  // "コマンド："
  const std::string file = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x46";     // "ファイル："
  for (const char* line : {"x = = 1", "error('boom')", "@[NoSuchCommand a=\"1\"]"})
    EXPECT_NE(debug.find(command + line + "\n" + file + "bad.evt"), std::string::npos) << line << "\n" << debug;
  EXPECT_NE(debug.find("boom"), std::string::npos);
  EXPECT_EQ(debug.find("@[Probe]"), std::string::npos);  // known commands are not reported
}

// A line that never ends is stopped by the state's budget, reported with its file, line
// and reason, and the script goes on with the next line.
TEST_F(Runner, AStoppedLineIsReportedAndTheScriptGoesOn) {
  SetLuaRunLimits(2'000'000, std::chrono::milliseconds(2000));
  struct Case { const char* file; const char* endless; };
  const Case cases[] = {{"endless.evt", "while true do end"}, {"endless2.evt", "local n = 0 while true do n = n + 1 end"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endless);
    debug.clear();
    lua_pushnil(L), lua_setglobal(L, "g_after");
    WriteLines(c.file, {"g_before = 1", c.endless, "g_after = 1"});
    Start(c.file);
    EXPECT_EQ(Global("g_before"), "1");
    EXPECT_EQ(Global("g_after"), "1");
    const std::string report = std::string(c.file) + ":2: stopped: the script ran past its instruction or time limit";
    EXPECT_NE(debug.find(report), std::string::npos) << debug;
    EXPECT_FALSE(engine->ScriptRunning());
  }
  ResetLuaLimits();
}

TEST_F(Runner, ScriptFunctionsWithTooFewArgumentsFailCleanly) {
  const std::vector<std::string> lines = {
      "ScCompJump(1, '>', 2, 'a')", "ScCompJump()",      "ScEventJump('x.evt')", "ScEventCall()",
      "ScLoop()",                   "ScWait()",          "ScWaitKey()",          "ScSetTextWindow('MES', 0)",
      "ScSetFlag('T_a')",           "ScGetFlagNum()",    "ScDebugString()",      "ScCompJump(nil, '>', 2, 'a', 'b')",
      "ScSetTextWindow()",          "ScCreateArrayFlag()",
  };
  std::vector<std::string> script = lines;
  script.push_back("g_done = 1");
  WriteLines("few.evt", script);
  Start("few.evt");
  EXPECT_EQ(Global("g_done"), "1");
  for (const auto& l : lines) EXPECT_NE(debug.find(l + "\n"), std::string::npos) << l;
  EXPECT_EQ(engine->loopStack.depth, -1);
  EXPECT_EQ(engine->callStack.callDepth, 0);
  EXPECT_TRUE(scene.texts.empty());
  EXPECT_EQ(engine->waits.waitMs, 0);
}

TEST_F(Runner, DatePlaceDisplay) {
  struct Case { const char* file; bool battle; int shown; };
  const Case cases[] = {{"sce_01_02.evt", false, 1}, {"sce_01_02.evt", true, 0}, {"sce_01.evt", false, 0},
                        {"ev_01_02.evt", false, 0}};
  for (const auto& c : cases) {
    engine->SetFlagNum("E_STATUS_ISDISP", 0);
    scene.battle = c.battle;
    WriteLines(c.file, {"g_x = 1"});
    Start(c.file);
    EXPECT_EQ(engine->GetFlagNum("E_STATUS_ISDISP"), c.shown) << c.file << c.battle;
  }
  scene.battle = false;
  DateRow saved0 = g_Calendar[0], saved1 = g_Calendar[1];
  g_Calendar[0] = {26, 4, 30, 4};
  g_Calendar[1] = {26, 5, 1, 5};
  struct Pics { int count; std::vector<std::pair<int, std::string>> changes; };
  const Pics pics[] = {{1, {}}, {3, {{1, "pd_month_5.png"}, {2, "pd_date_1.png"}}},
                       {4, {{1, "pd_month_5.png"}, {2, "pd_date_1.png"}}}};
  for (const auto& p : pics) {
    engine->flags.EventFlags().SetNum("E_COMMON_DATE_NO", 0);
    scene.plainPictures = p.count;
    scene.pictureChanges.clear();
    WriteLines("day.evt", {"ScSetEventFlag('E_COMMON_DATE_NO', 1)"});
    Start("day.evt");
    EXPECT_EQ(scene.pictureChanges, p.changes) << p.count;
  }
  g_Calendar[0] = saved0;
  g_Calendar[1] = saved1;

  // A place without a plate of its own shows the empty plate: the refresh after a line
  // must agree with the background command, never blank the corner.
  g_placeEngine = engine.get();
  lua_register(L, "TestSetPlace", SetPlaceForTest);
  scene.plainPictures = 4;
  struct Place { int from, to; const char* plate; };
  const Place places[] = {{-1, 3, "pd_place_3.png"}, {3, -1, "pd_place_NULL.png"},
                          {3, 22, "pd_place_NULL.png"}, {3, 27, "pd_place_NULL.png"}};
  for (const auto& p : places) {
    engine->placeNo = p.from;
    scene.pictureChanges.clear();
    WriteLines("place.evt", {"TestSetPlace(" + std::to_string(p.to) + ")"});
    Start("place.evt");
    const std::vector<std::pair<int, std::string>> want = {{3, p.plate}};
    EXPECT_EQ(scene.pictureChanges, want) << p.from << " to " << p.to;
  }
}

}  // namespace
