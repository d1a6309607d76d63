// Pieces of the event-script engine object that stand without a scene: its three Lua
// threads, the waits that stop the line runner, and the wait functions scripts call.
// The engine object owns a ScriptThreads and an EventWaits and serves as the wait host.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>

// Stand-in until the scene base exists: the scene fields the engine drives.
struct SceneEventFields {
  int eventState = 0;      // 0 no event, 1 history view, 2 event running, 3 waiting
  int prevEventState = 0;  // the value before the last change
  int autoCountdown = 0;   // auto mode's countdown; -1 whenever a wait ends

  void SetEventState(int s) {
    prevEventState = eventState;
    eventState = s;
  }
};

// The waits and the per-line "keep running" signal.
struct EventWaits {
  int waitMs = 0;          // time wait, counted down by the frame time
  uint8_t clickWait = 0;
  int keyWait = 0;         // virtual-key code; 0 or -1 when none
  uint8_t charaWait = 0;   // until the typing of the text window ends
  uint8_t frameSkip = 0;   // the next frame's step does nothing else
  uint8_t keepRunning = 1; // cleared by a line that must stop the runner
  SceneEventFields* scene = nullptr;

  void EndTimeWait();
  void EndKeyWait();
  void ClearWaits();
  // Stops the runner for a click; the resume line (what a checkpoint records) becomes
  // the line before the current one, so a loaded game shows the waiting text again.
  // `checkpoint` stands in for the scene's checkpoint until the scene base exists.
  void BeginClickWait(int currentLine, int& resumeLine, const std::function<void()>& checkpoint);

  // The frame step's wait checks, in their order: a character wait, a frame skip, the
  // time wait (which, when it runs out, lets the lines run in the same frame), a click
  // wait and a key wait (which, when the key is down, ends but lets the lines run only
  // in the next frame). True when the step goes on to the Lua event and the lines.
  bool StepBeforeLines(int frameMs, const std::function<bool(int key)>& keyDown);
};

// How a resume ended.
struct ResumeOutcome {
  enum Status { kFinished, kYielded, kFailed } status = kFinished;
  std::string error;  // the Lua message of a failure
};

// The engine's three threads of the script state: .lua events, the Lua lines of event
// files, and named calls. They are anchored in the registry, so nothing a script does to
// the state's stack can collect them, and a thread that died in an error (it can never be
// resumed again) is replaced before new work starts on it.
class ScriptThreads {
 public:
  enum Kind { kEvent, kLine, kCall, kCount };

  ScriptThreads() = default;
  ~ScriptThreads() { Release(); }
  ScriptThreads(const ScriptThreads&) = delete;
  ScriptThreads& operator=(const ScriptThreads&) = delete;

  // Makes the three threads of the state, in the order event, line, call.
  bool Create(lua_State* state);
  // Lets the state collect the threads (before the state is closed).
  void Release();

  lua_State* Thread(Kind k) const { return threads_[k]; }
  // The thread to start new work on: a fresh one in place of a thread that died in an
  // error, or (with `replaceSuspended`) one left suspended by an earlier piece of work.
  lua_State* Ready(Kind k, bool replaceSuspended = false);
  bool IsSuspended(Kind k) const { return threads_[k] && lua_status(threads_[k]) == LUA_YIELD; }
  void ClearStack(Kind k) {
    if (threads_[k]) lua_settop(threads_[k], 0);
  }

  // Resumes the thread with `nargs` values from its stack.
  ResumeOutcome Resume(Kind k, int nargs);

  // Runs one Lua line of an event file: compiled as a chunk on a ready line thread and
  // resumed; when it yields (a wait function), resumed once more at once to finish the
  // line. A line that does not compile or raises an error is skipped silently, as the
  // runner goes on with the next line either way; the outcome says which happened.
  ResumeOutcome RunLine(const std::string& code);

  // The named call: continues a call left suspended, whatever the name, else starts the
  // global function of that name. 0, or -1 after an error (written to the debug output).
  int CallLuaFunction(const std::string& name);

  // One frame's step of a running .lua event: resumes the global function `name`.
  // An error is written to the debug output.
  ResumeOutcome StepLuaEvent(const std::string& name);

 private:
  void Replace(Kind k);

  lua_State* state_ = nullptr;
  lua_State* threads_[kCount] = {};
  int refs_[kCount] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
};

// What the wait functions need of the engine.
class ScriptWaitHost {
 public:
  virtual ~ScriptWaitHost() = default;
  virtual void SetTimeWait(int ms) = 0;    // keep running cleared, wait time := ms
  virtual void SetKeyWait(int key) = 0;    // key wait := key, keep running cleared, scene waits
  virtual void BeginClickWait() = 0;
};

// The engine sets itself as the host; null (the default) makes the wait functions raise
// a script error, as there is nothing to wait on.
void SetScriptWaitHost(ScriptWaitHost* host);

// ScWait (ms), ScWaitKey (key), ScWaitClick (): the wait is set and the calling thread
// yields. Where the thread cannot yield (a data file run in a protected call, a pcall or
// iterator inside the script) the call raises a script error and sets no wait, so the
// engine never waits for a thread that will not be resumed.
extern const luaL_Reg kWaitScriptFunctions[];
void RegisterWaitScriptFunctions(lua_State* L);

// ScDebugString (text): one line of debug output, the prefix "スクリプトデバッグ：" (in the
// engine's code page) and the text, at most 255 bytes with its line break; the text is
// written as it is, never read as a format. ScDebugMessageBox (text): shows nothing.
// Both return 0.
extern const luaL_Reg kDebugScriptFunctions[];
void RegisterDebugScriptFunctions(lua_State* L);
