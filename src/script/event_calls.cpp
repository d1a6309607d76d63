// C_EventMain: starting events, loading event files, jumps, calls and returns, the menu
// call and the script position that checkpoints and save files carry.
#include "core/debug_output.h"
#include "core/text_helpers.h"
#include "core/package_index.h"
#include "script/event_file.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

// Starting and loading ------------------------------------------------------------------

int C_EventMain::StartEvent(const std::string& file, const std::string& label, EventSceneHooks* scene) {
  SetScene(scene);
  SetEventState(kEventRunning);
  if (file.find(".lua") != std::string::npos) {
    ++luaEventSerial_;
    // A fresh thread unless this start comes from a function running on it.
    lua_State* t = threads_.IsRunning(ScriptThreads::kEvent) ? threads_.Thread(ScriptThreads::kEvent)
                                                             : threads_.Ready(ScriptThreads::kEvent, true);
    if (!IsGameFolderName(file))
      DebugPrintf("%s: refused (outside the game folder)\n", file.c_str());
    else if (t)
      RunLuaFile(t, file.c_str());
    // Marked running even when the file failed: each frame then reports the missing function.
    luaEventName_ = label.substr(0, kMaxLuaEventName);
    luaEventRunning_ = true;
    mapEventGenerator = -1;
    return 0;
  }
  return LoadScript(file, label);
}

int C_EventMain::ReadScriptFile(EventSceneHooks* scene, const std::string& file) {
  SetScene(scene);
  if (file.empty()) return 1;
  fileName_ = file;
  // Both run before every file, so the globals they set are fresh for each script.
  threads_.ClearStack(ScriptThreads::kLine);
  if (lua_State* t = threads_.Ready(ScriptThreads::kLine, !threads_.IsRunning(ScriptThreads::kLine))) {
    RunLuaFile(t, "eventProg.lua");
    RunLuaFile(t, "globalData.lua");
  }
  // A file that cannot be had leaves an empty script, which ends at once: without a
  // word the game would just stand still.
  if (!LoadEventScript(file, lines_)) {
    if (!IsGameFolderName(file))
      DebugPrintf("%s: event file refused (outside the game folder)\n", file.c_str());
    else
      DebugPrintf("%s: event file not found\n", file.c_str());
  }
  ClassifyLines();
  threads_.NewLineCache();
  readMarkSlot_ = nullptr;
  return 0;
}

void C_EventMain::SetLabelFromLine() {
  auto [label, at] = FindEnclosingLabel(lines_, currentLine);
  currentLabel_ = label;
  labelLine_ = at;
  readMarkSlot_ = nullptr;
  labelOffset_ = currentLine - labelLine_;
  if (labelOffset_ < 0) labelOffset_ = 0;
}

void C_EventMain::ShowDatePlaceFor(const std::string& file) {
  if (scene_ && file.find("sce") != std::string::npos && CountUnderscores(file) >= 2 && !scene_->IsBattleScene())
    ShowDatePlace(false);
}

int C_EventMain::LoadScript(const std::string& file, const std::string& label) {
  ReadScriptFile(scene_, file);
  currentLine = 0;
  if (!label.empty()) {
    int at = FindLabel(label);
    if (at >= 0) currentLine = at;
  }
  scriptRunning_ = true;
  SetLabelFromLine();
  ShowDatePlaceFor(file);
  if (scene_) scene_->UpdateCheckpoint();
  return 0;
}

int C_EventMain::LoadScriptAtLine(const std::string& file, EventSceneHooks* scene, int line) {
  ReadScriptFile(scene, file);
  currentLine = line;
  scriptRunning_ = true;
  SetLabelFromLine();
  ShowDatePlaceFor(file);
  return 0;
}

int C_EventMain::ResetScript() {
  waits.frameSkip = 0;
  waits.waitMs = 0;
  waits.clickWait = 0;
  luaEventRunning_ = false;
  luaEventName_.clear();
  ++luaEventSerial_;
  // A suspended event would otherwise be resumed by the next .lua event in place of its
  // own function: the thread is replaced, not only emptied.
  threads_.Discard(ScriptThreads::kEvent);
  threads_.ClearStack(ScriptThreads::kLine);
  currentLine = -1;
  scriptRunning_ = false;
  fileName_.clear();
  readMarkSlot_ = nullptr;
  labelOffset_ = 0;
  currentLabel_.clear();
  labelLine_ = 0;
  return 0;
}

// Jumps and calls -----------------------------------------------------------------------

bool C_EventMain::PushCall(int returnLine) {
  if (callStack.files.size() < CallStack::kMaxSaved) {
    callStack.Push(fileName_, returnLine);
    return true;
  }
  // A deeper stack could not be carried by a checkpoint: the game would lose its way
  // back after a load. Runaway recursion in a script lands here too.
  DebugPrintf("call refused: the call stack holds %d entries already (%s line %d)\n",
              static_cast<int>(callStack.files.size()), fileName_.c_str(), currentLine);
  return false;
}

// A jump or call goes to another file, which starts at its label, or to a label of this
// file, where the runner's next step lands on the label line.
void C_EventMain::GoToTarget(const std::string& file, const std::string& label) {
  if (!file.empty()) {
    ResetScript();
    StartEvent(file, label, scene_);
    lineMoved = 1;
    return;
  }
  // The runner advances past the line it has just run, so from inside it the target is
  // the line before the label; a jump made between frames starts at the label itself.
  int at = FindLabel(label);
  if (at >= 0) currentLine = inUpdate_ ? at - 1 : at;
}

int C_EventMain::CallLabel(const std::string& label, const std::string& file, bool noSave) {
  // Inside the line runner the current line is the calling line, and the return comes
  // back after it. Outside it (a scene's start, a control's command line) the script has
  // stopped and its current line is already the next one to run: the return must come
  // back to that line, not pass over it.
  if (!PushCall(inUpdate_ ? currentLine + 1 : currentLine)) return -1;
  if (noSave && scene_) scene_->SetSaveUpdate(false);
  GoToTarget(file, label);
  return 0;
}

int C_EventMain::CallMenuLabel(const std::string& label, const std::string& file) {
  if (!PushCall(currentLine - 1)) return -1;
  GoToTarget(file, label);
  return 0;
}

int C_EventMain::BeginMenuCall(const std::string& file, const std::string& label) {
  if (!PushCall(currentLine - 1)) return -1;
  callStack.menuDepth = callStack.callDepth;
  SaveIfState();
  ClearWaits();
  if (!file.empty()) {
    ResetScript();
    StartEvent(file, label, scene_);
  } else {
    int at = FindLabel(label);
    if (at >= 0) currentLine = at;
    SetEventState(kEventRunning);
  }
  return 0;
}

int C_EventMain::JumpToLabel(const std::string& file, const std::string& label) {
  if (scene_ && fileName_.find("0first.evt") != std::string::npos) scene_->ApplyMessageSpeed();
  GoToTarget(file, label);
  if (callStack.menuDepth < 0) ClearIfStack();
  return 0;
}

int C_EventMain::ReturnFromCall() {
  if (callStack.files.empty()) {
    DebugPrintf("return with an empty call stack ignored (%s line %d)\n", fileName_.c_str(), currentLine);
    return -1;
  }
  if (scene_ && scene_->MenuCallOpen() && callStack.menuDepth == callStack.callDepth) {
    scene_->EndMenuEvent();
    callStack.menuDepth = -1;
    RecallIfState();
  }
  std::string file;
  int returnLine = 0;
  callStack.Pop(file, returnLine);
  LoadScriptAtLine(file, scene_, returnLine - 1);
  if (scene_ && scene_->SaveUpdateAtNextReturn()) {
    scene_->SetSaveUpdate(true);
    scene_->ClearSaveUpdateAtNextReturn();
  }
  return 0;
}

// If state and the saved position -------------------------------------------------------

void C_EventMain::SaveIfState() {
  savedIfDepth = ifStack.depth;
  for (int i = 0; i < IfStack::kLevels; ++i) savedIfLevels[i] = ifStack.levels[i];
}

void C_EventMain::RecallIfState() {
  ifStack.depth = savedIfDepth;
  for (int i = 0; i < IfStack::kLevels; ++i) ifStack.levels[i] = savedIfLevels[i];
}

void C_EventMain::RestoreIfState(const IfLevel* levels, int depth) {
  // A depth a save file cannot mean is read as an empty stack.
  ifStack.Clear();
  if (!levels || depth < -1 || depth >= IfStack::kLevels) return;
  ifStack.depth = depth;
  for (int i = 0; i < IfStack::kLevels; ++i) ifStack.levels[i] = levels[i];
}

void C_EventMain::MarkResumeLine() {
  if (currentLine >= 0) resumeLine_ = currentLine;
}

void C_EventMain::GetSaveState(std::string& file, int& line, std::vector<std::string>& files,
                               std::vector<int>& lines) const {
  file = fileName_;
  line = resumeLine_;
  callStack.SaveView(files, lines);
}

void C_EventMain::RestoreSaveState(const std::string& file, int line, EventSceneHooks* scene,
                                   const std::vector<std::string>& files, const std::vector<int>& lines) {
  LoadScriptAtLine(file, scene, line);
  callStack.Restore(files, lines);
  waits.clickWait = 0;
  waits.waitMs = 0;
  waits.keyWait = 0;
  if (waits.scene) waits.scene->autoCountdown = -1;
  SetEventState(kEventRunning);
}
