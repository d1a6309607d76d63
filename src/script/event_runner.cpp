// C_EventMain: creation, the frame step, the line runner and its flow structures.
// (Starting events, jumps, calls and the saved position are in event_calls.cpp.)
#include <cstdio>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "script/event_file.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/flag_functions.h"
#include "core/lua_state.h"

C_EventMain* g_EventMain = nullptr;

namespace {

// "コマンド：" and "ファイル：" in code page 932: the report of a line that failed.
constexpr char kCommandLabel[] = "\x83\x52\x83\x7D\x83\x93\x83\x68\x81\x46";
constexpr char kFileLabel[] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x46";
// "ループのネストが制限数を超えています"
constexpr char kLoopTooDeep[] =
    "\x83\x8B\x81\x5B\x83\x76\x82\xCC\x83\x6C\x83\x58\x83\x67\x82\xAA\x90\xA7\x8C\xC0\x90\x94\x82\xF0\x92\xB4"
    "\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

}  // namespace

// Creation ------------------------------------------------------------------------------

C_EventMain::C_EventMain() { history.add = false; }

C_EventMain::~C_EventMain() {
  SetScriptWaitHost(nullptr);
  if (&ScriptFunctionFlags() == &flags) SetScriptFunctionFlags(nullptr);
  if (&ScriptFunctionGallery() == &gallery) SetScriptFunctionGallery(nullptr);
  if (g_EventMain == this) g_EventMain = nullptr;
  threads_.Release();
}

int C_EventMain::Init(lua_State* scriptState) {
  if (!threads_.Create(scriptState)) return -1;
  threads_.NewLineCache();
  SetScriptWaitHost(this);
  SetScriptFunctionFlags(&flags);
  SetScriptFunctionGallery(&gallery);

  // The gallery list lives in a data file read once; its own state keeps the script
  // state's globals out of reach of the settings file.
  std::vector<std::string> values;
  if (lua_State* L = NewDataLuaState()) {
    if (RunLuaFile(L, "scriptSettings.lua") == 0) PictureGallery::ReadList(L, values);
    lua_close(L);
  }
  gallery.Build(values);
  gallery.UpdatePictureSeen(flags);
  return 0;
}

void C_EventMain::SetScene(EventSceneHooks* scene) {
  scene_ = scene;
  waits.scene = scene ? &scene->EventFields() : nullptr;
}

void C_EventMain::SetEventState(int s) {
  if (waits.scene) waits.scene->SetEventState(s);
}

// The frame step ------------------------------------------------------------------------

int C_EventMain::Update() {
  // A scene that runs the step again from inside a line would run lines inside a line.
  if (inUpdate_) return 0;
  if (skipNextUpdate) {
    skipNextUpdate = 0;
    return 0;
  }
  const int result = StepFrame();
  while (!afterStep_.empty()) {
    std::function<void()> work = std::move(afterStep_.front());
    afterStep_.erase(afterStep_.begin());
    work();
  }
  return result;
}

void C_EventMain::RunAfterStep(std::function<void()> work) {
  if (!work) return;
  if (inUpdate_)
    afterStep_.push_back(std::move(work));
  else
    work();
}

int C_EventMain::StepFrame() {
  struct Guard {
    bool& b;
    explicit Guard(bool& f) : b(f) { b = true; }
    ~Guard() { b = false; }
  } guard(inUpdate_);

  EventSceneHooks* scene = scene_;
  auto keyDown = [scene](int key) { return scene && scene->IsKeyDown(key); };
  if (!waits.StepBeforeLines(g_FrameMs, keyDown)) return 0;
  if (luaEventRunning_ || scriptRunning_) ++activity_;

  if (luaEventRunning_) {
    int result = 0;
    StepLuaEvent(result);
    if (result != 0) return result;
  }

  if (scriptRunning_) {
    int month = 0, day = 0;
    TodayMonthDay(month, day);
    int place = placeNo;
    ExecuteLines();
    RefreshDatePlace(month, day, place);
  }
  return 0;
}

void C_EventMain::StepLuaEvent(int& result) {
  unsigned serial = luaEventSerial_;
  ResumeOutcome out = threads_.StepLuaEvent(luaEventName_);
  if (out.status == ResumeOutcome::kFailed) {
    result = -1;  // reported by the step; the event stays marked running
    return;
  }
  // The function may have jumped elsewhere or reset the script itself: only the event
  // that was stepped ends here.
  if (out.status == ResumeOutcome::kFinished && serial == luaEventSerial_ && luaEventRunning_) {
    luaEventName_.clear();
    luaEventRunning_ = false;
    threads_.ClearStack(ScriptThreads::kEvent);
    SetEventState(kEventNone);
  }
}

void C_EventMain::RefreshDatePlace(int month, int day, int place) {
  if (!scene_) return;
  int newMonth = 0, newDay = 0;
  TodayMonthDay(newMonth, newDay);
  int count = scene_->PlainPictureCount();
  char name[32];
  // A day outside the calendar has no plate of its own: the shown one stays.
  if (newMonth != month && newMonth >= 1 && newMonth <= 12 && count >= 2) {
    std::snprintf(name, sizeof name, "pd_month_%d.png", newMonth);
    scene_->ChangePlainPicture(1, name);
  }
  if (newDay != day && newDay >= 1 && newDay <= 31 && count >= 3) {
    std::snprintf(name, sizeof name, "pd_date_%d.png", newDay);
    scene_->ChangePlainPicture(2, name);
  }
  if (placeNo != place && count >= 4) scene_->ChangePlainPicture(3, PlacePlateName(placeNo));
}

std::string PlacePlateName(int place) {
  if (place < 0 || place > 21) return "pd_place_NULL.png";
  return "pd_place_" + std::to_string(place) + ".png";
}

// The line runner -----------------------------------------------------------------------

void C_EventMain::ExecuteLines() {
  for (;;) {
    // A line that started a .lua event in place of the file leaves no line to run.
    if (!scriptRunning_) return;
    if (currentLine < 0 || currentLine >= static_cast<int>(lines_.size())) {
      EndScript();
      return;
    }
    waits.keepRunning = 1;
    lineMoved = 0;

    if (ifStack.depth >= 0) {
      int stop = FindIfSkipStop(lines_, currentLine, ifStack);
      if (stop >= static_cast<int>(lines_.size())) {
        // A skipped branch that never closes: nothing after it can run.
        EndScript();
        return;
      }
      currentLine = stop;
    }

    bool endRequest = false;
    const std::string& raw = lines_[currentLine];
    switch (kinds_[currentLine]) {
      case RunKind::kNothing:
        break;
      case RunKind::kText: {
        // The text target can change between two runs of a paragraph: never cached.
        std::string line = ExpandTextMarker(raw, textTargetType, textTargetPage);
        RunLuaLine(line, -1);
        break;
      }
      case RunKind::kEndRequest:
        if (callStack.menuDepth < 0) ifStack.depth = -1;
        endRequest = true;
        break;
      case RunKind::kLabel:
        currentLabel_ = raw;
        labelLine_ = currentLine;
        readMarkSlot_ = nullptr;
        break;
      case RunKind::kCommand: {
        std::string line = raw;  // a command may load other lines over this one
        ExecCommandLine(line);
        break;
      }
      case RunKind::kLua:
        // The line is compiled before it runs, so a load from inside it cannot pull
        // the text away while it is read.
        RunLuaLine(raw, currentLine);
        break;
    }

    if (!lineMoved) {
      UpdateReadMark();
      ++currentLine;
      if (currentLine >= static_cast<int>(lines_.size()) || endRequest) {
        EndScript();
        return;
      }
    }
    if (!waits.keepRunning) return;
  }
}

void C_EventMain::RunLuaLine(const std::string& line, int slot) {
  ResumeOutcome out = threads_.RunLine(line, slot);
  if (out.status != ResumeOutcome::kFailed) return;
  // Each line is compiled as a chunk of its own, so Lua places its errors at "line:1";
  // the author looks for the line of the event file.
  // Errors without a place (a stop by the memory cap) get the line's place too.
  static const std::string kChunkPlace = "line:1:";
  const std::string place = fileName_ + ":" + std::to_string(currentLine + 1) + ":";
  if (out.error.compare(0, kChunkPlace.size(), kChunkPlace) == 0)
    out.error.replace(0, kChunkPlace.size(), place);
  else if (out.error.find(':') == std::string::npos || out.error.rfind("stopped:", 0) == 0)
    out.error = place + " " + out.error;
  ReportLine(line, out.error);
}

void C_EventMain::ReportLine(const std::string& line, const std::string& error) {
  // A dropped line is a script fault the author needs to see.
  std::string text = kCommandLabel + line + "\n" + kFileLabel + fileName_ + "\n";
  if (!error.empty()) text += error + "\n";
  DebugPrintf("%s", text.c_str());
}

void C_EventMain::ExecCommandLine(const std::string& line) {
  if (commandHandler_ && commandHandler_(line)) return;
  ReportLine(line, "unknown command");
}

void C_EventMain::EndScript() {
  currentLine = -1;
  scriptRunning_ = false;
  SetEventState(kEventNone);
}

// Read marks, loops, compare jumps ------------------------------------------------------

void C_EventMain::ClassifyLines() {
  kinds_.resize(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& l = lines_[i];
    RunKind k = RunKind::kNothing;
    if (l.find(kTextMarker) != std::string::npos) {
      k = RunKind::kText;
    } else {
      switch (ClassifyLine(l)) {
        case LineKind::kEmpty:
        case LineKind::kIgnored: k = RunKind::kNothing; break;
        case LineKind::kEndRequest: k = RunKind::kEndRequest; break;
        case LineKind::kLabel: k = RunKind::kLabel; break;
        case LineKind::kCommand: k = RunKind::kCommand; break;
        case LineKind::kLua: k = RunKind::kLua; break;
      }
    }
    kinds_[i] = k;
  }
}

void C_EventMain::UpdateReadMark() {
  labelOffset_ = currentLine - labelLine_;
  if (!readMarkSlot_) {
    readMarks_.Update(fileName_, currentLabel_, labelOffset_);
    readMarkSlot_ = &readMarks_.files[fileName_][currentLabel_];  // map nodes never move
    return;
  }
  if (*readMarkSlot_ < labelOffset_) *readMarkSlot_ = labelOffset_;
}

bool C_EventMain::IsAlreadyRead() const { return readMarks_.IsAlreadyRead(fileName_, currentLabel_, labelOffset_); }

void C_EventMain::ResetBlockState() {
  if (callStack.menuDepth < 0) ClearIfStack();
  loopStack.Clear();
}

int C_EventMain::PushLoop(int count) {
  if (!loopStack.Push(count, currentLine)) DebugPrintf("%s\n", kLoopTooDeep);
  return 0;
}

void C_EventMain::EndLoopCommand() { loopStack.End(currentLine); }

int C_EventMain::CompareJumpNum(double left, double right, const std::string& op, const std::string& labelTrue,
                                const std::string& labelFalse) {
  if (auto at = CompareJumpNumTarget(lines_, left, right, op, labelTrue, labelFalse)) currentLine = *at;
  if (callStack.menuDepth < 0) ClearIfStack();
  return 0;
}

int C_EventMain::CompareJumpStr(const std::string& left, const std::string& right, const std::string& op,
                                const std::string& labelTrue, const std::string& labelFalse) {
  if (auto at = CompareJumpStrTarget(lines_, left, right, op, labelTrue, labelFalse)) currentLine = *at;
  if (callStack.menuDepth < 0) ClearIfStack();
  return 0;
}

// Waits ---------------------------------------------------------------------------------

void C_EventMain::SetTimeWait(int ms) {
  waits.keepRunning = 0;
  waits.waitMs = ms;
}

void C_EventMain::SetKeyWait(int key) {
  waits.keyWait = key;
  waits.keepRunning = 0;
  SetEventState(kEventWaiting);
}

void C_EventMain::BeginClickWait() {
  EventSceneHooks* scene = scene_;
  waits.BeginClickWait(currentLine, resumeLine_, [scene] {
    if (scene) scene->UpdateCheckpoint();
  });
}

void C_EventMain::WaitChara() {
  waits.charaWait = 1;
  waits.keepRunning = 0;
}

namespace {
EventSceneHooks* g_currentEventScene = nullptr;
}  // namespace

void SetCurrentEventScene(EventSceneHooks* scene) { g_currentEventScene = scene; }
EventSceneHooks* CurrentEventScene() { return g_currentEventScene; }
