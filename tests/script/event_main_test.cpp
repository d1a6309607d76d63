#include "script/event_main.h"

#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/debug_out.h"
#include "core/lua_state.h"
#include "support/debug_capture.h"

namespace {

struct RecordingHost : ScriptWaitHost {
  std::vector<std::string> calls;
  void SetTimeWait(int ms) override { calls.push_back("time " + std::to_string(ms)); }
  void SetKeyWait(int key) override { calls.push_back("key " + std::to_string(key)); }
  void BeginClickWait() override { calls.push_back("click"); }
};

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    L = NewScriptLuaState();
    RegisterWaitScriptFunctions(L);
    ASSERT_TRUE(threads.Create(L));
    SetScriptWaitHost(&host);
    debugCapture_.emplace(debug);
  }
  void TearDown() override {
    debugCapture_.reset();
    SetScriptWaitHost(nullptr);
    threads.Release();
    lua_close(L);
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string v = lua_isnil(L, -1)       ? "nil"
                    : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                           : lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }
  lua_State* L = nullptr;
  ScriptThreads threads;
  RecordingHost host;
  std::string debug;
  std::optional<testsupport::DebugCapture> debugCapture_;
};

}  // namespace

TEST_F(Threads, ThreadsAreAnchoredAndShareTheGlobals) {
  EXPECT_EQ(lua_gettop(L), 0);  // nothing left on the state's own stack
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(threads.RunLine("g_a = 1").status, ResumeOutcome::kFinished);
  EXPECT_EQ(threads.CallLuaFunction("collectgarbage"), 0);
  EXPECT_EQ(Global("g_a"), "1");
  for (auto k : {ScriptThreads::kEvent, ScriptThreads::kLine, ScriptThreads::kCall})
    EXPECT_NE(threads.Thread(k), L);
}

TEST_F(Threads, LinesThatWaitFinishInTheSameRun) {
  struct Case { const char* line; ResumeOutcome::Status status; std::vector<std::string> waits; };
  const Case cases[] = {
      {"g_x = 1 ScWait(100) g_x = 2", ResumeOutcome::kFinished, {"time 100"}},
      {"ScWaitKey(13)", ResumeOutcome::kFinished, {"key 13"}},
      {"ScWaitClick()", ResumeOutcome::kFinished, {"click"}},
      {"ScWait(1, 2, 50)", ResumeOutcome::kFinished, {"time 50"}},  // counted from the last argument
      {"ScWait()", ResumeOutcome::kFailed, {}},
      {"x = = 1", ResumeOutcome::kFailed, {}},
      {"error('boom')", ResumeOutcome::kFailed, {}},
      {"\x1bLua", ResumeOutcome::kFailed, {}},
      // Inside a protected call the thread cannot be suspended: refused, nothing set.
      {"g_ok = pcall(ScWait, 10)", ResumeOutcome::kFinished, {}},
  };
  for (const auto& c : cases) {
    host.calls.clear();
    ResumeOutcome out = threads.RunLine(c.line);
    EXPECT_EQ(out.status, c.status) << c.line << ": " << out.error;
    EXPECT_EQ(host.calls, c.waits) << c.line;
    // The line thread is usable after every kind of line.
    EXPECT_EQ(threads.RunLine("g_after = 1").status, ResumeOutcome::kFinished) << c.line;
  }
  EXPECT_EQ(Global("g_x"), "2");
  EXPECT_EQ(Global("g_ok"), "false");
  // A line that waits twice is left suspended; the next line gets a fresh thread.
  EXPECT_EQ(threads.RunLine("ScWait(1) ScWait(2) g_never = 1").status, ResumeOutcome::kYielded);
  EXPECT_EQ(threads.RunLine("g_next = 1").status, ResumeOutcome::kFinished);
  EXPECT_EQ(Global("g_never"), "nil");
  EXPECT_EQ(Global("g_next"), "1");
}

TEST_F(Threads, WaitInADataFileRunByAProtectedCallIsRefused) {
  // Data files run through a protected call on the line thread, not a resume.
  lua_State* t = threads.Ready(ScriptThreads::kLine);
  ASSERT_EQ(luaL_loadstring(t, "g_loaded = 1 ScWait(500) g_loaded = 2"), 0);
  EXPECT_NE(lua_pcall(t, 0, 0, 0), 0);
  lua_settop(t, 0);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(Global("g_loaded"), "1");
  // With no engine to wait in, a wait is a script error too.
  SetScriptWaitHost(nullptr);
  EXPECT_EQ(threads.RunLine("ScWait(5)").status, ResumeOutcome::kFailed);
}

TEST_F(Threads, NamedCallsContinueASuspendedCall) {
  threads.RunLine("function f() g_step = 1 ScWait(10) g_step = 2 end function g() g_other = 1 end");
  EXPECT_EQ(threads.CallLuaFunction("f"), 0);
  EXPECT_EQ(Global("g_step"), "1");
  EXPECT_EQ(threads.CallLuaFunction("g"), 0);  // continues f instead of starting g
  EXPECT_EQ(Global("g_step"), "2");
  EXPECT_EQ(Global("g_other"), "nil");
  EXPECT_EQ(threads.CallLuaFunction("g"), 0);
  EXPECT_EQ(Global("g_other"), "1");
  EXPECT_EQ(threads.CallLuaFunction("missing"), -1);
  EXPECT_NE(debug.find("attempt to call"), std::string::npos) << debug;
  // The dead thread is replaced for the next call.
  threads.RunLine("function h() g_h = 1 end");
  EXPECT_EQ(threads.CallLuaFunction("h"), 0);
  EXPECT_EQ(Global("g_h"), "1");
}

TEST_F(Threads, LuaEventsStepOncePerFrame) {
  threads.RunLine("function ev() g_n = 1 ScWait(500) g_n = 2 end function bad() error('broken') end");
  EXPECT_EQ(threads.StepLuaEvent("ev").status, ResumeOutcome::kYielded);
  EXPECT_EQ(Global("g_n"), "1");
  EXPECT_EQ(threads.StepLuaEvent("ev").status, ResumeOutcome::kFinished);
  EXPECT_EQ(Global("g_n"), "2");
  // A failed event is reported every frame and not started again.
  ASSERT_TRUE(threads.Ready(ScriptThreads::kEvent));
  EXPECT_EQ(threads.StepLuaEvent("bad").status, ResumeOutcome::kFailed);
  EXPECT_NE(debug.find("broken"), std::string::npos);
  debug.clear();
  EXPECT_EQ(threads.StepLuaEvent("ev").status, ResumeOutcome::kFailed);
  EXPECT_FALSE(debug.empty());
  EXPECT_EQ(Global("g_n"), "2");
}

TEST(EventWaits, StepBeforeLines) {
  SceneEventFields scene;
  EventWaits w;
  w.scene = &scene;
  bool keyDown = false;
  auto key = [&](int) { return keyDown; };

  // A 100 ms wait ends in the frame where the frame times reach it; lines run then.
  w.waitMs = 100;
  EXPECT_FALSE(w.StepBeforeLines(40, key));
  EXPECT_FALSE(w.StepBeforeLines(40, key));
  EXPECT_TRUE(w.StepBeforeLines(40, key));
  EXPECT_EQ(w.waitMs, 0);
  EXPECT_EQ(scene.eventState, 2);
  EXPECT_EQ(scene.autoCountdown, -1);

  // A key wait ends when the key is down, but the lines run only in the next frame.
  w.keyWait = 13;
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  keyDown = true;
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  EXPECT_EQ(w.keyWait, 0);
  EXPECT_TRUE(w.StepBeforeLines(16, key));

  // A frame skip holds one whole frame, time waits included.
  w.frameSkip = 1;
  w.waitMs = 10;
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  EXPECT_EQ(w.waitMs, 10);
  EXPECT_TRUE(w.StepBeforeLines(16, key));

  // A character wait ends once the scene waits, and nothing runs in that frame.
  w.charaWait = 1;
  scene.eventState = 2;
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  scene.eventState = 3;
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  EXPECT_EQ(w.charaWait, 0);

  // A click wait holds until something ends it.
  int resume = 0, checkpoints = 0;
  w.BeginClickWait(7, resume, [&] { ++checkpoints; });
  EXPECT_EQ(resume, 6);
  EXPECT_EQ(checkpoints, 1);
  EXPECT_EQ(w.keepRunning, 0);
  EXPECT_EQ(scene.eventState, 3);
  EXPECT_FALSE(w.StepBeforeLines(16, key));
  w.ClearWaits();
  EXPECT_TRUE(w.StepBeforeLines(16, key));
}

TEST_F(Threads, DebugFunctions) {
  RegisterDebugScriptFunctions(L);
  const std::string prefix = "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x66\x83\x6F\x83\x62\x83\x4F\x81\x46";
  EXPECT_EQ(threads.RunLine("g_r = ScDebugString('100% %s %n done')").status, ResumeOutcome::kFinished);
  EXPECT_EQ(debug, prefix + "100% %s %n done\n");  // never read as a format
  EXPECT_EQ(Global("g_r"), "0");
  debug.clear();
  // A long text is cut to one line of 255 bytes, between characters.
  threads.RunLine("ScDebugString('a' .. string.rep('\\130\\160', 200))");
  ASSERT_FALSE(debug.empty());
  EXPECT_LE(debug.size(), 255u);
  EXPECT_EQ(debug.back(), '\n');
  EXPECT_EQ((debug.size() - 1 - prefix.size() - 1) % 2, 0u) << debug.size();
  debug.clear();
  EXPECT_EQ(threads.RunLine("g_m = ScDebugMessageBox('x')").status, ResumeOutcome::kFinished);
  EXPECT_TRUE(debug.empty());
  EXPECT_EQ(Global("g_m"), "0");
}
