// Lines per second of the event-file runner against the same statements run as one
// plain Lua chunk. Story scripts run long stretches of variable assignments and
// conditions between two waits, all inside one frame, so the runner's cost per line
// (line kinds, If skip checks, read marks, one resume per line) must stay a small
// multiple of what the statement itself costs: at most 3 times a plain statement's cost
// on top of it.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/package_index.h"
#include "platform/debug_out.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "core/lua_state.h"
#include "script/script_functions.h"

namespace {

struct QuietScene : EventSceneHooks {
  SceneEventFields fields;
  SceneEventFields& EventFields() override { return fields; }
  void UpdateCheckpoint() override {}
  void SetSaveUpdate(bool) override {}
  bool SaveUpdateAtNextReturn() const override { return false; }
  void ClearSaveUpdateAtNextReturn() override {}
  bool MenuCallOpen() const override { return false; }
  void EndMenuEvent() override {}
  bool IsBattleScene() const override { return false; }
  void ApplyMessageSpeed() override {}
  int PlainPictureCount() const override { return 0; }
  void ChangePlainPicture(int, const std::string&) override {}
  bool IsKeyDown(int) const override { return false; }
  void SetTextWindow(const std::string&, int, const std::string&) override {}
  // The runner's own cost is measured: no windows, and the scene's other operations do nothing.
  SceneWindowSet windows{nullptr};
  SceneWindowSet& Windows() override { return windows; }
  void PlayVoice(const std::string&) override {}
  void RequestNextScene(int) override {}
  void QueueMessage(const std::string&) override {}
  void SetSaveUpdateAtNextReturn() override {}
  void SetRightClickEvent(const std::string&, const std::string&, bool) override {}
  void ClearRightClickEvent() override {}
  void FadeOutAllLayers() override {}
  void ToggleMessageShown() override {}
  void LeaveFullScreen() override {}
};

// The statements of one round: plain globals, or the script variables scripts use.
std::vector<std::string> Statements(bool scriptVariables, int count) {
  std::vector<std::string> s;
  for (int i = 0; i < count / 2; ++i) {
    std::string n = std::to_string(i % 10);
    if (scriptVariables) {
      s.push_back("ScSetFlag(\"T_count" + n + "\", ScGetFlagNum(\"T_count" + n + "\") + 1)");
      s.push_back("if ScGetFlagNum(\"T_count" + n + "\") > 3 then ScSetFlag(\"E_seen" + n + "\", 1) end");
    } else {
      s.push_back("g_count" + n + " = (g_count" + n + " or 0) + 1");
      s.push_back("if g_count" + n + " > 3 then g_seen" + n + " = g_count" + n + " * 2 else g_seen" + n + " = 0 end");
    }
  }
  return s;
}

class Fixture {
 public:
  Fixture() {
    char pattern[] = "/tmp/orvanta_bench_XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ResetPackageIndexes();
    std::ofstream("eventProg.lua") << "\n";
    std::ofstream("globalData.lua") << "\n";
    std::ofstream("scriptSettings.lua") << "\n";
    sys::SetDebugSink([](const std::string&) {});
    L = NewScriptLuaState();
    RegisterScriptFunctions(L);
    engine.Init(L);
    g_EventMain = &engine;
    engine.SetCommandHandler([](const std::string&) { return true; });
  }
  ~Fixture() {
    g_EventMain = nullptr;
    engine.Threads().Release();
    lua_close(L);
    sys::SetDebugSink(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  lua_State* L = nullptr;
  C_EventMain engine;
  QuietScene scene;

 private:
  std::filesystem::path dir_, old_;
};

// Lines compiled already (a loop's body, a label run again): one frame runs the body
// once and waits at its end; the next frame jumps back to the top.
void RunEvt(benchmark::State& state, bool scriptVariables) {
  Fixture f;
  std::vector<std::string> body = Statements(scriptVariables, 1000);
  {
    std::ofstream out("long.evt");
    out << "*top\n";
    for (const auto& s : body) out << s << "\n";
    out << "ScWaitClick()\nScEventJump('', 'top')\n";
  }
  f.engine.StartEvent("long.evt", "top", &f.scene);
  f.engine.Update();  // compiles every line once
  int64_t lines = 0;
  for (auto _ : state) {
    f.engine.ClearWaits();
    f.engine.Update();
    lines += static_cast<int64_t>(body.size()) + 2;
  }
  if (!f.engine.ScriptRunning() || f.engine.currentLine != static_cast<int>(body.size()) + 2)
    state.SkipWithError("the script did not run round");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// The same statements in one chunk, compiled once.
void RunPlain(benchmark::State& state, bool scriptVariables) {
  Fixture f;
  std::vector<std::string> body = Statements(scriptVariables, 1000);
  std::string chunk;
  for (const auto& s : body) chunk += s + "\n";
  if (luaL_loadbuffer(f.L, chunk.data(), chunk.size(), "=plain") != 0) {
    state.SkipWithError("the chunk does not compile");
    return;
  }
  int fn = luaL_ref(f.L, LUA_REGISTRYINDEX);
  int64_t statements = 0;
  for (auto _ : state) {
    lua_rawgeti(f.L, LUA_REGISTRYINDEX, fn);
    if (lua_pcall(f.L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(f.L, -1));
      break;
    }
    statements += static_cast<int64_t>(body.size());
  }
  luaL_unref(f.L, LUA_REGISTRYINDEX, fn);
  state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}

// A long script run once after its load, as most story text is: every line is compiled
// as it first runs. Against it, the chunk compiled and run.
void RunEvtFirstPass(benchmark::State& state) {
  Fixture f;
  std::vector<std::string> body = Statements(false, 2000);
  {
    std::ofstream out("once.evt");
    for (const auto& s : body) out << s << "\n";
  }
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.engine.StartEvent("once.evt", "", &f.scene);
    state.ResumeTiming();
    f.engine.Update();
    lines += static_cast<int64_t>(body.size());
  }
  if (f.engine.ScriptRunning()) state.SkipWithError("the script did not run to its end");
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void RunPlainCompileAndRun(benchmark::State& state) {
  Fixture f;
  std::vector<std::string> body = Statements(false, 2000);
  std::string chunk;
  for (const auto& s : body) chunk += s + "\n";
  int64_t statements = 0;
  for (auto _ : state) {
    if (luaL_loadbuffer(f.L, chunk.data(), chunk.size(), "=plain") != 0 || lua_pcall(f.L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(f.L, -1));
      break;
    }
    statements += static_cast<int64_t>(body.size());
  }
  state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}

void BM_EvtLines_Globals(benchmark::State& s) { RunEvt(s, false); }
void BM_PlainLua_Globals(benchmark::State& s) { RunPlain(s, false); }
void BM_EvtLines_ScriptVariables(benchmark::State& s) { RunEvt(s, true); }
void BM_PlainLua_ScriptVariables(benchmark::State& s) { RunPlain(s, true); }
void BM_EvtLines_FirstPass_Globals(benchmark::State& s) { RunEvtFirstPass(s); }
void BM_PlainLua_CompileAndRun_Globals(benchmark::State& s) { RunPlainCompileAndRun(s); }

BENCHMARK(BM_EvtLines_Globals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLua_Globals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvtLines_ScriptVariables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLua_ScriptVariables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvtLines_FirstPass_Globals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLua_CompileAndRun_Globals)->Unit(benchmark::kMicrosecond);

// The runner's line against the plain statement: at most the statement plus three times it.
[[maybe_unused]] const bool kGlobalsGoal = goal::RatioAtMost("evt lines vs plain Lua, globals", {"BM_EvtLines_Globals"},
                                            {"BM_PlainLua_Globals"}, 4, "<= 4x (3x on top)");
[[maybe_unused]] const bool kVariablesGoal =
    goal::RatioAtMost("evt lines vs plain Lua, script variables", {"BM_EvtLines_ScriptVariables"},
                      {"BM_PlainLua_ScriptVariables"}, 4, "<= 4x (3x on top)");
[[maybe_unused]] const bool kFirstPassGoal =
    goal::RatioAtMost("evt lines first pass vs compile+run", {"BM_EvtLines_FirstPass_Globals"},
                      {"BM_PlainLua_CompileAndRun_Globals"}, 4, "<= 4x (3x on top)");

}  // namespace

ORVANTA_BENCH_MAIN()
