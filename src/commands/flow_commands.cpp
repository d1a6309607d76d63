#include "commands/flow_commands.h"

#include <cmath>
#include <utility>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/scene_kind.h"
#include "commands/attributes.h"
#include "commands/if_expression.h"
#include "platform/url_launcher.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/scene_window_set.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

namespace {

DialogAnswerSource& DialogAnswer() {
  static DialogAnswerSource source;
  return source;
}
ExitConfirmOpener& ExitConfirmHook() {
  static ExitConfirmOpener opener;
  return opener;
}

// The scene whose event the engine runs; else the scene made last.
EventSceneHooks* SceneOf(C_EventMain& e) {
  if (EventSceneHooks* s = e.Scene()) return s;
  return CurrentEventScene();
}

// A text attribute kept in a 256-byte field: false (and a debug line) when it does not fit,
// and the command is then refused rather than run on a cut file or label name.
bool TakeText(std::string_view command, const Attribute& a, std::string& field) {
  if (StoreField(a.value, kTextFieldBytes, field)) return true;
  ReportOverlongValue(command, a.key, kTextFieldBytes);
  return false;
}

// The jump of the conditional jumps: the label in the current file ("*" put in front when
// it has none), the If levels cleared outside a menu call.
void JumpInFile(C_EventMain& e, const std::string& label) { e.CompareJumpNum(1, 1, "==", label, label); }

bool CompareJump(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string labelTrue, labelFalse;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "label_true" && !TakeText(t[0], a, labelTrue)) return false;
    if (a.key == "label_false" && !TakeText(t[0], a, labelFalse)) return false;
  }
  std::optional<IfComparison> cmp = ParseIfTokens(t, vars);
  if (!cmp) return false;
  if (cmp->BothTexts())
    e.CompareJumpStr(cmp->left.text, cmp->right.text, cmp->op, labelTrue, labelFalse);
  else
    e.CompareJumpNum(cmp->LeftNumber(), cmp->RightNumber(), cmp->op, labelTrue, labelFalse);
  return true;
}

bool CompareJumpJoinedParty(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  int chara = 0;
  std::string labelTrue, labelFalse;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "chara") chara = ReadInt(a.value);
    if (a.key == "label_true" && !TakeText(t[0], a, labelTrue)) return false;
    if (a.key == "label_false" && !TakeText(t[0], a, labelFalse)) return false;
  }
  bool inParty = false;
  if (chara >= 0 && chara <= 10) {
    static const char* const kSlots[] = {"T_PartyChara_0", "T_PartyChara_1", "T_PartyChara_2"};
    // Compared after truncation as numbers, so a slot holding any huge value is simply
    // another character and never an out-of-range conversion.
    for (const char* slot : kSlots)
      if (std::trunc(e.GetFlagNum(slot)) == chara) inParty = true;
  }
  const std::string& label = inParty ? labelTrue : labelFalse;
  if (label.empty()) return false;
  JumpInFile(e, label);
  return true;
}

// Jump and Call read file and label; Call also notsave.
bool JumpOrCall(const CommandTokens& t, const VariableReader& vars, C_EventMain& e, bool call) {
  std::string file, label;
  bool noSave = false;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "file" && !TakeText(t[0], a, file)) return false;
    if (a.key == "label" && !TakeText(t[0], a, label)) return false;
    if (call && a.key == "notsave") noSave = ReadBool(a.value);
  }
  if (call) return e.CallLabel(label, file, noSave) == 0;
  return e.JumpToLabel(file, label) == 0;
}

bool CallMenu(C_EventMain& e) {
  EventSceneHooks* scene = SceneOf(e);
  if (scene) scene->SetSaveUpdate(false);
  e.SetFlagNum("T_ConfAfterMes", 0);
  const char* label = "*lbl_menu_first";
  if (scene)
    if (SceneWindow* sel = scene->Windows().FindWindow("SEL", 0); sel && sel->IsEnabled()) {
      // A selection on screen is put aside while the menu runs; the menu's own entry
      // for that case brings it back.
      sel->SetEnabled(false);
      label = "*lbl_menu_first_selectProg";
    }
  return e.CallMenuLabel(label, "sysmenu.evt") == 0;
}

bool JumpMainMenu(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  bool timeAdvance = false;
  int mapPage = 0;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "time_advance") timeAdvance = ReadBool(a.value);
    if (a.key == "map_page") mapPage = ReadInt(a.value);
  }
  if (timeAdvance) {
    e.SetFlagNum("E_COMMON_TIME", e.GetFlagNum("E_COMMON_TIME") + 1);
    e.SetFlagNum("T_AutoTimeProg", 1);
    // Stand-in until the calendar's place table is read by the engine: today's character
    // places are not reloaded.
  }
  return e.JumpToLabel("mainmenu.evt", mapPage != 0 ? "*lbl_pageOutside" : "") == 0;
}

bool CheckDialog(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string labels[2];
  bool call = false;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "button_0" && !TakeText(t[0], a, labels[0])) return false;
    if (a.key == "button_1" && !TakeText(t[0], a, labels[1])) return false;
    if (a.key == "call") call = ReadBool(a.value);
  }
  EventSceneHooks* scene = SceneOf(e);
  if (!scene || !scene->Windows().dialog) return false;
  int answer = DialogAnswer() ? DialogAnswer()(scene->Windows().dialog) : -1;
  if (answer != 0 && answer != 1) {
    // Not answered yet: this line runs again in the next frame.
    --e.currentLine;
    e.waits.keepRunning = 0;
    return true;
  }
  if (call) return e.CallLabel(labels[answer], "", false) == 0;
  return e.JumpToLabel("", labels[answer]) == 0;
}

bool ExitConfirm(C_EventMain& e) {
  EventSceneHooks* scene = SceneOf(e);
  if (!scene || !scene->Windows().dialog) return false;
  if (ExitConfirmHook())
    ExitConfirmHook()(scene->Windows().dialog);
  else
    DebugPrintf("ExitConfirm: the exit confirmation is not available yet\n");
  return true;
}

bool ClickableJump(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string type = "BTN", file, label, numberVar;
  int page = 0;
  bool call = false;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "type" && !StoreField(a.value, kTypeFieldBytes, type)) {
      ReportOverlongValue(t[0], a.key, kTypeFieldBytes);
      return false;
    }
    if (a.key == "page") page = ReadInt(a.value);
    if (a.key == "file" && !TakeText(t[0], a, file)) return false;
    if (a.key == "label" && !TakeText(t[0], a, label)) return false;
    if (a.key == "get_number" && !TakeText(t[0], a, numberVar)) return false;
    if (a.key == "call") call = ReadBool(a.value);
  }
  EventSceneHooks* scene = SceneOf(e);
  if (!scene) return false;
  SceneWindow* w = scene->Windows().FindWindow(type, page);
  if (!w) return false;
  w->SetClickCallback(scene->Windows().owner, call ? SceneCallEvent : SceneJumpEvent);
  w->eventStrings.assign(1, file + "?" + label);
  w->ownEvent.clear();
  w->regionVariable = numberVar;
  return true;
}

bool RClickEvent(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string file, label;
  bool call = false;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "file" && !TakeText(t[0], a, file)) return false;
    if (a.key == "label" && !TakeText(t[0], a, label)) return false;
    if (a.key == "call") call = ReadBool(a.value);
  }
  EventSceneHooks* scene = SceneOf(e);
  if (!scene) return false;
  scene->SetRightClickEvent(file, label, call);
  return true;
}

bool RClickReset(C_EventMain& e) {
  EventSceneHooks* scene = SceneOf(e);
  if (!scene) return false;
  scene->ClearRightClickEvent();
  return true;
}

// The requested scene for a "type" value; -1 for none. Full-width spellings are the
// code-page-932 bytes scripts are written in.
int SceneForType(const std::string& type) {
  static const char* const kBattle[] = {"3D", "3d", "\x82\x52\x82\x63", "\x82\x52\x82\x84"};
  static const char* const kAdventure[] = {"2D", "2d", "\x82\x51\x82\x63", "\x82\x51\x82\x84"};
  for (const char* s : kBattle)
    if (type == s) return kSceneGame;
  for (const char* s : kAdventure)
    if (type == s) return kSceneSandBox;
  if (type == "VIEWER" || type == "viewer") return kSceneViewer;
  return -1;
}

bool ChangeScene(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string type, map, returnFile, returnLabel;
  bool gameOver = true;
  int randomFloor = 0;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (a.key == "type") type = a.value;
    if (a.key == "map" && !TakeText(t[0], a, map)) return false;
    if (a.key == "return_file" && !TakeText(t[0], a, returnFile)) return false;
    if (a.key == "return_label" && !TakeText(t[0], a, returnLabel)) return false;
    if (a.key == "gameover") gameOver = ReadBool(a.value);
    if (a.key == "randomFloor") randomFloor = ReadInt(a.value);
  }
  int next = SceneForType(type);
  if (next < 0) return false;
  EventSceneHooks* scene = SceneOf(e);
  // Stand-in until the battle scene exists: the request is made like any other; the
  // scene switch gives the battle kind whatever scene stands for it.
  if (scene) scene->RequestNextScene(next);
  if (next != kSceneGame) return true;
  // What the battle reads when it starts, and where it sends the script afterwards.
  if (!map.empty()) e.SetFlagStr("T_BattleMapFile", map);
  e.SetFlagStr("T_BattleReturnFile", returnFile);
  if (!returnLabel.empty()) {
    e.SetFlagStr("T_BattleReturnLabel", returnLabel);
    if (returnFile.empty()) e.SetFlagStr("T_BattleReturnFile", e.FileName());
  } else {
    e.SetFlagStr("T_BattleReturnLabel", "");
  }
  e.SetFlagNum("T_BattleIsLoseGameOver", gameOver ? 1 : 0);
  if (randomFloor > 0) e.SetFlagNum("T_BattleRandomFloor", randomFloor);
  return true;
}

bool ResetTitle(C_EventMain& e) {
  // Stand-in until the deformable event picture, the stand characters' mesh pages and the
  // save records exist: the event picture's active flag, the first three stand
  // characters' front meshes and the checkpoint and save record are not reset yet.
  (void)e;
  DebugPrintf("ResetTitle: the picture and save resets are not available yet\n");
  return true;
}

bool JumpURL(const CommandTokens& t, const VariableReader& vars, C_EventMain& e) {
  std::string url;
  bool given = false;
  for (const Attribute& a : ReadAttributes(t, vars))
    if (a.key == "url") url = a.value, given = true;
  EventSceneHooks* scene = SceneOf(e);
  if (!given || !scene) return false;
  // Checked before the screen mode changes: a refused address leaves the game as it is.
  if (!sys::IsOpenableWebAddress(url)) return false;
  // The browser opens beside the game, which cannot stay over it in full screen.
  scene->LeaveFullScreen();
  return sys::OpenWebAddress(url);
}

}  // namespace

void SetDialogAnswerSource(DialogAnswerSource source) { DialogAnswer() = std::move(source); }
void SetExitConfirmOpener(ExitConfirmOpener opener) { ExitConfirmHook() = std::move(opener); }
CommandHandler BindFlowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine) {
  C_EventMain* e = &engine;
  const VariableReader* v = &vars;
  using Tokens = const CommandTokens&;
  if (name == "CompareJump") return [e, v](Tokens t) { return CompareJump(t, *v, *e); };
  if (name == "CompareJumpJoinedParty") return [e, v](Tokens t) { return CompareJumpJoinedParty(t, *v, *e); };
  if (name == "Wait")
    return [e, v](Tokens t) {
      int time = 0;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (a.key == "time") time = ReadInt(a.value);
      e->SetTimeWait(time);
      return true;
    };
  if (name == "PageBreak" || name == "WaitClick")
    return [e](Tokens) {
      e->BeginClickWait();
      return true;
    };
  if (name == "Jump") return [e, v](Tokens t) { return JumpOrCall(t, *v, *e, false); };
  if (name == "Call") return [e, v](Tokens t) { return JumpOrCall(t, *v, *e, true); };
  if (name == "Return") return [e](Tokens) { return e->ReturnFromCall() == 0; };
  if (name == "SaveResumeNextReturn")
    return [e](Tokens) {
      EventSceneHooks* scene = SceneOf(*e);
      if (!scene) return false;
      scene->SetSaveUpdateAtNextReturn();
      return true;
    };
  if (name == "CallMenu") return [e](Tokens) { return CallMenu(*e); };
  if (name == "CallLoad") return [e](Tokens) { return e->JumpToLabel("load.evt", "*lbl_Load_startJump") == 0; };
  if (name == "JumpMainMenu") return [e, v](Tokens t) { return JumpMainMenu(t, *v, *e); };
  if (name == "CheckDialog") return [e, v](Tokens t) { return CheckDialog(t, *v, *e); };
  if (name == "ExitConfirm") return [e](Tokens) { return ExitConfirm(*e); };
  if (name == "ClickableJump") return [e, v](Tokens t) { return ClickableJump(t, *v, *e); };
  if (name == "RClickEvent") return [e, v](Tokens t) { return RClickEvent(t, *v, *e); };
  if (name == "RClickReset") return [e](Tokens) { return RClickReset(*e); };
  if (name == "ChangeScene") return [e, v](Tokens t) { return ChangeScene(t, *v, *e); };
  if (name == "ResetTitle") return [e](Tokens) { return ResetTitle(*e); };
  if (name == "ExitGame")
    return [](Tokens) {
      // The main loop ends after this frame, as closing the window ends it.
      PostQuit();
      return true;
    };
  if (name == "JumpURL") return [e, v](Tokens t) { return JumpURL(t, *v, *e); };
  return {};
}
