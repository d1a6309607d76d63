// The event-script engine object C_EventMain and the pieces it is made of: its three Lua
// threads, the waits that stop the line runner, and the wait functions scripts call.
// The engine object owns a ScriptThreads and an EventWaits and serves as the wait host.
//
// Sections: scene fields and waits; threads; wait and debug functions; C_EventMain.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/scene_event_state.h"
#include "gfx2d/sel_window_layer.h"
#include "script/flag_store.h"
#include "script/line_flow.h"
#include "script/message_text.h"
#include "script/picture_gallery.h"

class EventSceneHooks;

// The scene fields the engine drives; the scene base holds one and hands it out through
// EventSceneHooks::EventFields.
struct SceneEventFields {
  int eventState = kEventNone;      // a SceneEventState
  int prevEventState = kEventNone;  // the value before the last change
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
  // `checkpoint` then records the scene's checkpoint (the engine cannot reach the scene's
  // layers itself).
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
  lua_State* State() const { return state_; }
  // True while a resume of the thread is under way (a script function runs on it).
  bool IsRunning(Kind k) const { return running_[k]; }
  // True when L is one of the threads while its resume is under way.
  bool IsResuming(lua_State* L) const;
  // The thread to start new work on: a fresh one in place of a thread that died in an
  // error, or (with `replaceSuspended`) one left suspended by an earlier piece of work.
  lua_State* Ready(Kind k, bool replaceSuspended = false);
  bool IsSuspended(Kind k) const { return threads_[k] && lua_status(threads_[k]) == LUA_YIELD; }
  // Empties the thread's stack; a thread under way keeps its stack (its running frames
  // live there).
  void ClearStack(Kind k) {
    if (threads_[k] && !running_[k]) lua_settop(threads_[k], 0);
  }
  // Gives up whatever the thread holds: a suspended or dead thread is replaced by a fresh
  // one. A thread under way is replaced as soon as its resume returns, since the state
  // could collect it while it runs.
  void Discard(Kind k);

  // Resumes the thread with `nargs` values from its stack.
  ResumeOutcome Resume(Kind k, int nargs);

  // Runs one Lua line of an event file: compiled as a chunk on a ready line thread and
  // resumed; when it yields (a wait function), resumed once more at once to finish the
  // line. The outcome says whether it failed to compile or raised an error (the engine
  // reports such a line and goes on with the next one).
  ResumeOutcome RunLine(const std::string& code);
  // The same with the compiled line kept in slot `slot` (0 or more) of the line cache, so
  // a line that runs again (a loop, a return) is compiled once. The cache belongs to the
  // lines of one file: NewLineCache starts an empty one when other lines are loaded.
  ResumeOutcome RunLine(const std::string& code, int slot);
  void NewLineCache();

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
  bool running_[kCount] = {};
  bool replaceAfterResume_[kCount] = {};
  int lineCacheRef_ = LUA_NOREF;
  lua_State* pinnedThread_ = nullptr;  // the line thread that holds the cache at its bottom
  unsigned lineCacheGeneration_ = 0;
  unsigned pinnedGeneration_ = 0;
};

// What the wait functions need of the engine.
class ScriptWaitHost {
 public:
  virtual ~ScriptWaitHost() = default;
  virtual void SetTimeWait(int ms) = 0;    // keep running cleared, wait time := ms
  virtual void SetKeyWait(int key) = 0;    // key wait := key, keep running cleared, scene waits
  virtual void BeginClickWait() = 0;
  // Whether a wait called on L can suspend it: only a thread the engine itself is
  // resuming can. A thread resumed before keeps, in Lua 5.1, a mark that lets it yield
  // out of a protected call later (a data file run on it): the call would then report
  // success with the rest of the chunk skipped.
  virtual bool CanSuspend(lua_State* L) const { return true; }
};

// The engine sets itself as the host; null (the default) makes the wait functions raise
// a script error, as there is nothing to wait on.
void SetScriptWaitHost(ScriptWaitHost* host);

// ScWait (ms), ScWaitKey (key), ScWaitClick (): the wait is set and the calling thread
// yields. Where the thread cannot yield (a data file run in a protected call, a pcall or
// iterator inside the script, a thread the host is not resuming) the call raises a script
// error and sets no wait, so the engine never waits for a thread that will not be resumed.
extern const luaL_Reg kWaitScriptFunctions[];
void RegisterWaitScriptFunctions(lua_State* L);

// ScDebugString (text): one line of debug output, the prefix "スクリプトデバッグ：" (in the
// engine's code page) and the text, at most 255 bytes with its line break; the text is
// written as it is, never read as a format. ScDebugMessageBox (text): shows nothing.
// Both return 0.
extern const luaL_Reg kDebugScriptFunctions[];
void RegisterDebugScriptFunctions(lua_State* L);

// C_EventMain ------------------------------------------------------------------------------

// A command line ("@[Name key=value ...]") handed to the command dispatcher. True when the
// name is a command (whatever its handler did); false makes the engine report the line.
using CommandLineHandler = std::function<bool(const std::string& line)>;

// The one event-script engine. It runs .lua events as coroutines across frames and .evt
// files line by line, holds the script variables and everything a checkpoint carries of
// the script position. It derives from C_BaseObject once the application object lands.
// The place plate of a place number: "pd_place_%d.png" for 0 to 21, else
// "pd_place_NULL.png". The background command and the line runner's refresh both name
// the plate through it, so a place without a plate never blanks the corner.
std::string PlacePlateName(int place);

// The calendar rows as scripts address them. The table stores each field in 8 bits, so a
// four-digit year such as 2011 is kept as -37; a year a script names is narrowed the same
// way before it is compared, so 2011 (or 11 in a two-digit table) finds the day the table
// wrote, whichever form the data uses.
bool SameCalendarYear(int given, int stored);
// The date number of the first row with that year, month and day; -1 when none matches.
int FindCalendarDate(int year, int month, int day);
// The row of date number n; false (row untouched) outside 0 to 364.
bool CalendarRow(int n, DateRow& row);

class C_EventMain : public ScriptWaitHost {
 public:
  static constexpr size_t kMaxNameBytes = 254;      // file and label names from scripts
  static constexpr size_t kMaxLuaEventName = 63;    // a .lua event's function name
  static constexpr size_t kMapNameBytes = 64;

  C_EventMain();
  ~C_EventMain() override;
  C_EventMain(const C_EventMain&) = delete;
  C_EventMain& operator=(const C_EventMain&) = delete;

  // Makes the three threads of the script state, sets this engine as the one the wait,
  // flag and gallery script functions act on, and reads the gallery list
  // ("scriptSettings.lua"). 0, or -1 without a state.
  int Init(lua_State* scriptState);

  // The frame step: the waits, one resume of a running .lua event, then the lines of the
  // event file until one waits, then the date-and-place pictures. 0, or -1 while a .lua
  // event has failed (until the script is reset).
  int Update();

  // Events ---------------------------------------------------------------------------------
  // A file containing ".lua" runs once (defining its functions) and its function `label`
  // is then resumed once a frame; any other file is an event file entered at the label.
  int StartEvent(const std::string& file, const std::string& label, EventSceneHooks* scene);
  int LoadScript(const std::string& file, const std::string& label);
  int LoadScriptAtLine(const std::string& file, EventSceneHooks* scene, int line);
  // Reads and translates an event file after running "eventProg.lua" and "globalData.lua"
  // on the line thread. 1 (only the scene stored) for an empty name, else 0.
  int ReadScriptFile(EventSceneHooks* scene, const std::string& file);
  // Stops the current script and .lua event; waits of key and character, the If, loop
  // and call stacks and the read marks stay.
  int ResetScript();

  // Jumps and calls --------------------------------------------------------------------------
  // A call pushes (current file, current line + 1) and goes to the label, in another file
  // when one is given. The stack holds at most 99 entries (what checkpoints carry): a
  // deeper call is refused with a debug message and -1.
  int CallLabel(const std::string& label, const std::string& file, bool noSave);
  // Pushes (current file, returnLine) for a call the scene makes itself (its CallEvent
  // pushes current line - 1); false, with a debug message, when the stack is full.
  bool PushCall(int returnLine);
  // As CallLabel, the return line being the current line - 1.
  int CallMenuLabel(const std::string& label, const std::string& file);
  int JumpToLabel(const std::string& file, const std::string& label);
  // Back to the last caller; -1 (reported) when the call stack is empty.
  int ReturnFromCall();
  // The engine's part of the scene's menu call (the scene checks its refusals, sets its
  // menu-call flag, disables its buttons and runs Update afterwards): pushes the position
  // with the return line current line - 1, opens the menu depth, saves the If state,
  // clears the waits and starts the menu event. -1 when the call stack is full.
  int BeginMenuCall(const std::string& file, const std::string& label);

  void SaveIfState();
  void RecallIfState();
  void RestoreIfState(const IfLevel* levels, int depth);
  void MarkResumeLine();
  void GetSaveState(std::string& file, int& line, std::vector<std::string>& files, std::vector<int>& lines) const;
  void RestoreSaveState(const std::string& file, int line, EventSceneHooks* scene,
                        const std::vector<std::string>& files, const std::vector<int>& lines);

  // Flow of the line runner ------------------------------------------------------------------
  // The steps the If, ElseIf, Else, Endif, Loop, EndLoop and compare-jump commands take.
  template <class Cond>
  void IfCommand(Cond holds) { ifStack.If(holds); }
  template <class Cond>
  void ElseIfCommand(Cond holds) { ifStack.ElseIf(holds); }
  void ElseCommand() { ifStack.Else(); }
  void EndifCommand() { ifStack.Endif(); }
  int PushLoop(int count);
  void EndLoopCommand();
  int CompareJumpNum(double left, double right, const std::string& op, const std::string& labelTrue,
                     const std::string& labelFalse);
  int CompareJumpStr(const std::string& left, const std::string& right, const std::string& op,
                     const std::string& labelTrue, const std::string& labelFalse);
  void ClearIfStack() { ifStack.Clear(); }
  // Clears the If stack (unless a menu call is open) and the loop stack.
  void ResetBlockState();
  void UpdateReadMark();
  bool IsAlreadyRead() const;
  // The read marks of the whole run. Editing them goes through EditReadMarks, which drops
  // the runner's shortcut to the current mark.
  const ReadMarks& GetReadMarks() const { return readMarks_; }
  ReadMarks& EditReadMarks() {
    readMarkSlot_ = nullptr;
    return readMarks_;
  }
  int FindLabel(const std::string& name) const { return ::FindLabel(lines_, name); }

  // Runs one command line through the dispatcher; an unknown one goes to the debug output.
  void ExecCommandLine(const std::string& line);
  // Work a line asks for that must not run inside the frame step (a load, which runs
  // scripts of its own and puts the script elsewhere): done as soon as the step has
  // returned, in the order asked; outside a step, at once.
  void RunAfterStep(std::function<void()> work);
  bool InStep() const { return inUpdate_; }
  void SetCommandHandler(CommandLineHandler handler) { commandHandler_ = std::move(handler); }

  // The rate (0..1) of the slider at list position `page` of the scene's "SLIDE" windows;
  // 0 when there is no such slider. Lives with the window registry.
  float GetSlideRate(int page) const;

  // Waits -----------------------------------------------------------------------------------
  void SetTimeWait(int ms) override;
  void SetKeyWait(int key) override;
  void BeginClickWait() override;
  bool CanSuspend(lua_State* L) const override { return threads_.IsResuming(L); }
  void WaitChara();
  void EndTimeWait() { waits.EndTimeWait(); }
  void EndKeyWait() { waits.EndKeyWait(); }
  void ClearWaits() { waits.ClearWaits(); }

  // The script variables as the commands, scenes and battle reach them (the other
  // operations are on `flags`).
  double GetFlagNum(const std::string& name) const { return flags.GetFlagNum(name); }
  std::string GetFlagStr(const std::string& name) const { return flags.GetFlagStr(name); }
  void SetFlagNum(const std::string& name, double value) { flags.SetFlagNum(name, value); }
  void SetFlagStr(const std::string& name, const std::string& value) { flags.SetFlagStr(name, value); }

  // Today ------------------------------------------------------------------------------------
  // Today's date number ("E_COMMON_DATE_NO"); it may lie outside the calendar.
  int TodayDateNo() const;
  int TodayTime() const;
  // 1 when today is that year, month and day and the time of day ("E_COMMON_TIME") is
  // `time`, else 0; the result is also stored as a number in `variable`. A today outside
  // the calendar is no day at all and never matches.
  int CompareToday(const std::string& variable, int year, int month, int day, int time);
  // Today's month and day; 0 each when today lies outside the calendar.
  void TodayMonthDay(int& month, int& day) const;

  // Today's places: for each place number (entry 1 first) the character staying there,
  // from "g_ChaPlace_<month>_<day>_after" (daytime) or "..._night" (time above 0) of
  // charaPlaceTable.lua. The file runs in a data state of its own, so a place table
  // reaches none of the script state. A missing file or table leaves the list empty.
  void LoadCharaPlaceTable(int month, int day, int time);
  // The list for today's month and day (-1 each outside the calendar) and time of day.
  void UpdateTodayCharaPlace();
  const std::vector<int>& PlaceList() const { return placeList_; }
  // Entry p (1 first) of the list; -1 outside it.
  int StayCharaInPlace(int place) const;
  // 0, or -1 (nothing written) for p outside the list.
  int SetCharaPlace(int place, int chara);

  // The date-and-place plates in the corner, plain pictures 0 to 3: the frame, the month,
  // the day and the place. Shown when a story scene's script starts (unless an event
  // picture covers the screen; `always` shows them all the same, as after the event
  // picture is taken away), and taken down while an event picture is shown.
  // "E_STATUS_ISDISP" says whether they are meant to be up.
  void ShowDatePlace(bool always);
  void HideDatePlace();

  // The history view ------------------------------------------------------------------------
  // Opens the backlog of the scene the engine runs its event on (else the current scene):
  // only while no script runs (kEventNone) or the script waits (kEventWaiting), and only
  // when the scene has a history window that is not open yet. The scene's event state
  // becomes kEventHistoryView (the previous one kept), the first row shows the newest
  // entry and the window fades in over 200 ms with the windows bound to it. 0.
  int OpenHistory();
  // Closes an open view: the event state goes back to the kept one and the window fades
  // out over 200 ms with its bound windows. Nothing unless the view is open. 0.
  int CloseHistory();

  // Named calls (the battle scene): 0, or -1 after a Lua error.
  int CallLuaFunction(const std::string& name) { return threads_.CallLuaFunction(name); }

  // State -----------------------------------------------------------------------------------
  EventSceneHooks* Scene() const { return scene_; }
  void SetScene(EventSceneHooks* scene);
  ScriptThreads& Threads() { return threads_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::string& FileName() const { return fileName_; }
  const std::string& CurrentLabel() const { return currentLabel_; }
  int LabelLine() const { return labelLine_; }
  int LabelOffset() const { return labelOffset_; }
  bool ScriptRunning() const { return scriptRunning_; }
  bool LuaEventRunning() const { return luaEventRunning_; }
  const std::string& LuaEventName() const { return luaEventName_; }
  int ResumeLine() const { return resumeLine_; }
  // Raised by every step that got past the waits (lines or a Lua event may have run), so
  // a frame that left it unchanged changed nothing through the scripts.
  uint32_t Activity() const { return activity_; }

  // What the line runner and the commands move directly.
  int currentLine = -1;
  uint8_t lineMoved = 0;
  EventWaits waits;  // waits.keepRunning is the runner's per-line signal
  IfStack ifStack;
  IfLevel savedIfLevels[IfStack::kLevels] = {};
  int savedIfDepth = -1;
  LoopStack loopStack;
  CallStack callStack;
  ScriptFlags flags;
  PictureGallery gallery;
  MessageHistory history;
  uint8_t historyFlags[4] = {0, 1, 0, 0};
  // While set, the scene gives the history window neither input nor its frame update, so
  // the wheel cannot open the backlog (the history settings command sets it).
  uint8_t historyLock = 0;
  // Set by a map change from a script: the next frame step only clears it, so the script
  // goes on after the new map has had its first frame.
  uint8_t skipNextUpdate = 0;
  // The texts of message windows 0 and 1 kept by the capture command for its resume.
  std::string savedMessages[2];
  std::string textTargetType = "MES";  // the default text target of text paragraphs
  int textTargetPage = 0;
  std::string saveName;
  // The choices collected for the next selection, shared by every "SEL" window; touched
  // only through the choice functions (script/control_functions.h).
  std::vector<SelectChoice> selectChoices;
  int placeNo = -1;
  int mapEventGenerator = -1;
  char mapFiles[4][kMapNameBytes] = {};
  char mapEventNames[32][kMapNameBytes] = {};

 private:
  void GoToTarget(const std::string& file, const std::string& label);
  void ExecuteLines();
  void RunLuaLine(const std::string& line, int slot);
  void ReportLine(const std::string& line, const std::string& error);
  void EndScript();
  void SetLabelFromLine();
  void ShowDatePlaceFor(const std::string& file);
  void StepLuaEvent(int& result);
  void RefreshDatePlace(int month, int day, int place);
  // Whether plain picture 0 (the frame of the plates) is up now.
  bool DatePlaceUp() const;
  void SetEventState(int s);
  int StepFrame();

  // What each line is, found once at load: lines never change while their file is loaded.
  enum class RunKind : uint8_t { kNothing, kEndRequest, kLabel, kCommand, kLua, kText };
  void ClassifyLines();

  ScriptThreads threads_;
  EventSceneHooks* scene_ = nullptr;
  ReadMarks readMarks_;
  // The mark of the current file and label, so that the runner's per-line update needs no
  // search; dropped whenever the file, the label or the marks change.
  int* readMarkSlot_ = nullptr;
  std::vector<RunKind> kinds_;
  CommandLineHandler commandHandler_;
  std::vector<std::string> lines_;
  std::string fileName_;
  std::string currentLabel_;
  int labelLine_ = 0;
  int labelOffset_ = 0;
  bool scriptRunning_ = false;
  bool luaEventRunning_ = false;
  std::string luaEventName_;
  unsigned luaEventSerial_ = 0;  // raised by every start and reset of a .lua event
  int resumeLine_ = 0;
  bool inUpdate_ = false;
  std::vector<std::function<void()>> afterStep_;
  uint32_t activity_ = 0;
  std::vector<int> placeList_;
};

// The one engine; null until the game (or a test) creates it.
extern C_EventMain* g_EventMain;
