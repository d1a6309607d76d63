/*
 * Runs script code on Lua threads and holds it back between frames while a wait lasts. A wait
 * function called by a script yields its thread and records the wait with the host; Resume then
 * reports the yield to whoever ran the code. StepBeforeLines counts the recorded waits down each
 * frame and tells whether lines may run. ScriptThreads needs a successful Create first, and the
 * wait functions need a host set through SetScriptWaitHost.
 */
#include "script/event_main.h"

#include "core/debug_output.h"
#include "script/event_file.h"
#include "core/lua_state.h"
#include "script/script_args.h"

// Waits ------------------------------------------------------------------------------------

void EventWaits::EndTimeWait() {
  waitMs = 0;
  if (scene) {
    scene->autoCountdown = -1;
    scene->SetEventState(kEventRunning);
  }
}

// keyWait is left alone here; ClearWaits and StepBeforeLines set it to 0 themselves.
void EventWaits::EndKeyWait() {
  charaWait = 0;
  clickWait = 0;
  if (scene) {
    scene->autoCountdown = -1;
    scene->SetEventState(kEventRunning);
  }
}

void EventWaits::ClearWaits() {
  EndTimeWait();
  EndKeyWait();
  keyWait = 0;
}

void EventWaits::BeginClickWait(int currentLine, int& resumeLine, const std::function<void()>& checkpoint) {
  keepRunning = 0;
  clickWait = 1;
  if (scene) scene->SetEventState(kEventWaiting);
  if (currentLine >= 0) resumeLine = currentLine - 1;
  if (checkpoint) checkpoint();
}

// True means lines may run this frame. The order matters: an earlier wait returns before the later
// ones are looked at, so a time wait does not count down during a character wait or a skipped
// frame.
bool EventWaits::StepBeforeLines(int frameMs, const std::function<bool(int key)>& keyDown) {
  if (charaWait) {
    if (scene && scene->eventState == kEventWaiting) charaWait = 0;
    return false;
  }
  if (frameSkip) {
    frameSkip = 0;
    return false;
  }
  if (waitMs > 0) {
    // With 100 ms and frames of 33 ms the rest is 67, 34, 1, then -32: the fourth frame ends the
    // wait and goes on to the checks below. The overrun is not carried over.
    waitMs -= frameMs;
    if (waitMs > 0) return false;
    EndTimeWait();
  }
  if (clickWait) return false;
  if (keyWait != 0 && keyWait != -1) {
    if (keyDown && keyDown(keyWait)) {
      keyWait = 0;
      EndKeyWait();
    }
    // False also on the frame the key is pressed, so lines go on one frame later.
    return false;
  }
  return true;
}

// Threads ----------------------------------------------------------------------------------

bool ScriptThreads::Create(lua_State* state) {
  Release();
  if (!state) return false;
  state_ = state;
  for (int k = 0; k < kCount; ++k) Replace(static_cast<Kind>(k));
  return true;
}

// The Lua state is not closed here, and it must still be open because the references are given
// back to its registry.
void ScriptThreads::Release() {
  if (!state_) return;
  luaL_unref(state_, LUA_REGISTRYINDEX, lineCacheRef_);
  lineCacheRef_ = LUA_NOREF;
  for (int k = 0; k < kCount; ++k) {
    luaL_unref(state_, LUA_REGISTRYINDEX, refs_[k]);
    refs_[k] = LUA_NOREF;
    threads_[k] = nullptr;
  }
  state_ = nullptr;
}

// The registry reference keeps the thread from being collected; luaL_ref also takes it off the
// main stack.
void ScriptThreads::Replace(Kind k) {
  luaL_unref(state_, LUA_REGISTRYINDEX, refs_[k]);
  threads_[k] = lua_newthread(state_);
  refs_[k] = luaL_ref(state_, LUA_REGISTRYINDEX);
}

bool ScriptThreads::IsResuming(lua_State* L) const {
  for (int k = 0; k < kCount; ++k)
    if (running_[k] && threads_[k] == L) return true;
  return false;
}

void ScriptThreads::Discard(Kind k) {
  if (!state_) return;
  // A thread cannot be replaced beneath its own lua_resume, so the request is kept and Resume
  // carries it out afterwards.
  if (running_[k]) {
    replaceAfterResume_[k] = true;
    return;
  }
  if (lua_status(threads_[k]) != 0 || lua_gettop(threads_[k]) != 0) Replace(k);
}

lua_State* ScriptThreads::Ready(Kind k, bool replaceSuspended) {
  if (!state_) return nullptr;
  int status = lua_status(threads_[k]);
  // A thread that ended in an error cannot be resumed and is always replaced; a suspended one only
  // on request, since that gives up the rest of its run.
  if ((status != 0 && status != LUA_YIELD) || (replaceSuspended && status == LUA_YIELD)) Replace(k);
  return threads_[k];
}

ResumeOutcome ScriptThreads::Resume(Kind k, int nargs) {
  ResumeOutcome out;
  lua_State* t = threads_[k];
  if (!t) {
    out.status = ResumeOutcome::kFailed;
    out.error = "no script state";
    return out;
  }
  running_[k] = true;
  ResetLuaBudget(t);  // every resume is a run of its own: a line, or an event's next step
  int r = lua_resume(t, nargs);
  running_[k] = false;
  if (r == 0) {
    out.status = ResumeOutcome::kFinished;
  } else if (r == LUA_YIELD) {
    out.status = ResumeOutcome::kYielded;
  } else {
    out.status = ResumeOutcome::kFailed;
    // Read before any replacement below, while the thread that holds the message is still
    // referenced.
    out.error = LuaRunError(t, r);
  }
  if (replaceAfterResume_[k]) {
    replaceAfterResume_[k] = false;
    Replace(k);
  }
  return out;
}

void ScriptThreads::NewLineCache() {
  if (!state_) return;
  luaL_unref(state_, LUA_REGISTRYINDEX, lineCacheRef_);
  lua_newtable(state_);
  lineCacheRef_ = luaL_ref(state_, LUA_REGISTRYINDEX);
  ++lineCacheGeneration_;  // a reference number can come back for the next table
}

// A cached chunk is run without comparing it with code, so a slot must stand for the same text
// until NewLineCache is called. A negative slot, or no cache table, compiles the text each time.
ResumeOutcome ScriptThreads::RunLine(const std::string& code, int slot) {
  if (slot < 0 || lineCacheRef_ == LUA_NOREF) return RunLine(code);
  lua_State* t = Ready(kLine, true);
  if (!t) return ResumeOutcome{ResumeOutcome::kFailed, "no script state"};
  // The cache table stays at the bottom of the line thread's stack between lines, below
  // every frame a line runs, so a line costs no registry look-up. It is put there again
  // whenever the thread, its stack or the cache was replaced.
  if (pinnedThread_ != t || pinnedGeneration_ != lineCacheGeneration_ || lua_gettop(t) < 1 || !lua_istable(t, 1)) {
    lua_settop(t, 0);
    lua_rawgeti(t, LUA_REGISTRYINDEX, lineCacheRef_);
    pinnedThread_ = t;
    pinnedGeneration_ = lineCacheGeneration_;
  } else {
    lua_settop(t, 1);
  }
  // Lua arrays start at 1, so slot 0 is kept at index 1.
  lua_rawgeti(t, 1, slot + 1);
  if (!lua_isfunction(t, -1)) {
    lua_pop(t, 1);
    if (LoadLuaText(t, code.data(), code.size(), "=line") != 0) {
      const char* msg = lua_tostring(t, -1);
      ResumeOutcome out{ResumeOutcome::kFailed, msg ? msg : ""};
      lua_settop(t, 1);
      return out;
    }
    // lua_rawseti takes one copy for the cache; the other stays on top for Resume to run.
    lua_pushvalue(t, -1);
    lua_rawseti(t, 1, slot + 1);
  }
  ResumeOutcome out = Resume(kLine, 0);
  // A line that waits once is continued at once to its end; the recorded wait then holds back the
  // lines after it. A second wait leaves the thread suspended.
  if (out.status == ResumeOutcome::kYielded) out = Resume(kLine, 0);
  // If the line had its own thread discarded, t is no longer the line thread and is not touched.
  if (out.status != ResumeOutcome::kYielded && threads_[kLine] == t) lua_settop(t, 1);
  return out;
}

ResumeOutcome ScriptThreads::RunLine(const std::string& code) {
  ResumeOutcome out;
  // A line left suspended by a second wait is given up: it can only be resumed with the
  // next line's chunk as its yield result, which would run neither properly.
  lua_State* t = Ready(kLine, true);
  if (!t) {
    out.status = ResumeOutcome::kFailed;
    out.error = "no script state";
    return out;
  }
  // This also removes the pinned cache table, which the next cached line puts back.
  lua_settop(t, 0);
  if (LoadLuaText(t, code.data(), code.size(), "=line") != 0) {
    out.status = ResumeOutcome::kFailed;
    const char* msg = lua_tostring(t, -1);
    out.error = msg ? msg : "";
    lua_settop(t, 0);
    return out;
  }
  out = Resume(kLine, 0);
  if (out.status == ResumeOutcome::kYielded) out = Resume(kLine, 0);
  if (out.status != ResumeOutcome::kYielded) lua_settop(t, 0);
  return out;
}

int ScriptThreads::CallLuaFunction(const std::string& name) {
  if (!state_) return -1;
  // A call suspended earlier is continued instead, and name is then not used. The result is 0 for
  // a finished and for a suspended call alike.
  if (!IsSuspended(kCall)) {
    lua_State* t = Ready(kCall);
    lua_settop(t, 0);
    lua_getglobal(t, name.c_str());
  } else {
    lua_settop(threads_[kCall], 0);
  }
  ResumeOutcome out = Resume(kCall, 0);
  if (out.status == ResumeOutcome::kFailed) {
    DebugPrintf("%s\n", out.error.c_str());
    return -1;
  }
  lua_settop(threads_[kCall], 0);
  return 0;
}

ResumeOutcome ScriptThreads::StepLuaEvent(const std::string& name) {
  // Not replaced after an error: a failed event is reported each frame, not restarted.
  lua_State* t = threads_[kEvent];
  if (!t) return ResumeOutcome{ResumeOutcome::kFailed, "no script state"};
  lua_settop(t, 0);
  // Once the function has finished, the next step calls it afresh. After a yield, the resume with
  // no arguments continues the old run instead.
  lua_getglobal(t, name.c_str());
  ResumeOutcome out = Resume(kEvent, 0);
  if (out.status == ResumeOutcome::kFailed)
    DebugPrintf("%s\n", out.error.c_str());
  else
    lua_settop(t, 0);
  return out;
}

// Wait functions ---------------------------------------------------------------------------

namespace {

ScriptWaitHost* g_waitHost = nullptr;

// luaL_error does not return, so the reference is taken only from a host that is set and agrees to
// the wait.
ScriptWaitHost& Host(lua_State* L) {
  if (!g_waitHost) luaL_error(L, "no event is running to wait in");
  if (!g_waitHost->CanSuspend(L)) luaL_error(L, "a wait cannot suspend the script here");
  return *g_waitHost;
}

// lua_yield first: it raises the error where the thread cannot be suspended, before any
// wait is recorded. Once it has returned, the yield happens as this function returns.
int ScWait(lua_State* L) {
  int ms = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 1, 0)));
  ScriptWaitHost& host = Host(L);
  int r = lua_yield(L, 0);
  host.SetTimeWait(ms);
  return r;
}

int ScWaitKey(lua_State* L) {
  int key = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 1, 0)));
  ScriptWaitHost& host = Host(L);
  int r = lua_yield(L, 0);
  host.SetKeyWait(key);
  return r;
}

int ScWaitClick(lua_State* L) {
  ScriptWaitHost& host = Host(L);
  int r = lua_yield(L, 0);
  host.BeginClickWait();
  return r;
}

// "スクリプトデバッグ：" in code page 932.
constexpr char kDebugPrefix[] = "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x83\x66\x83\x6F\x83\x62\x83\x4F\x81\x46";
// The line feed counts: 254 bytes of text at most, of which the prefix takes 20, leaving 234 for
// the script's text.
constexpr size_t kDebugLineBytes = 255;

int ScDebugString(lua_State* L) {
  size_t n = 0;
  const char* text = luaL_checklstring(L, ArgFromLast(L, 1, 0), &n);
  std::string line = kDebugPrefix;
  line.append(text, n);
  // Cut to the line's size, never between the two bytes of a character.
  if (line.size() > kDebugLineBytes - 1) {
    // Counted from the start, because a trail byte can have the value of a lead byte and the end
    // alone does not show where a character begins.
    size_t keep = 0;
    while (keep < line.size()) {
      size_t len = sys::IsLeadByte(static_cast<unsigned char>(line[keep])) ? 2 : 1;
      if (keep + len > kDebugLineBytes - 1) break;
      keep += len;
    }
    line.resize(keep);
  }
  line += '\n';
  // Passed as an argument, so a percent sign in the script's text is not read as a format.
  DebugPrintf("%s", line.c_str());
  lua_pushnumber(L, 0);
  return 1;
}

int ScDebugMessageBox(lua_State* L) {
  luaL_checklstring(L, ArgFromLast(L, 1, 0), nullptr);
  lua_pushnumber(L, 0);
  return 1;
}

}  // namespace

const luaL_Reg kDebugScriptFunctions[] = {
    {"ScDebugString", ScDebugString},
    {"ScDebugMessageBox", ScDebugMessageBox},
    {nullptr, nullptr},
};

void RegisterDebugScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kDebugScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}

// The pointer is only borrowed. With null, each wait function raises a Lua error instead of
// waiting.
void SetScriptWaitHost(ScriptWaitHost* host) { g_waitHost = host; }

const luaL_Reg kWaitScriptFunctions[] = {
    {"ScWaitClick", ScWaitClick},
    {"ScWaitKey", ScWaitKey},
    {"ScWait", ScWait},
    {nullptr, nullptr},
};

void RegisterWaitScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kWaitScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}
