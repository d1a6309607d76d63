#include "commands/flow_commands.h"

#include "gfx2d/dialog_set.h"

#include <cmath>
#include <optional>
#include <utility>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/scene_kind.h"
#include "commands/command_args.h"
#include "commands/if_expression.h"
#include "platform/url_launcher.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/dialog_set.h"
#include "gfx2d/scene_window_set.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

namespace {

int PlayerAnswer(C_DialogSet* d) { return d->Answer(); }
void OpenExitUnlessSaving(C_DialogSet* d) {
  if (!d->saveOpen) d->OpenExitConfirm();
}

DialogAnswerSource& DialogAnswer() {
  static DialogAnswerSource source = PlayerAnswer;
  return source;
}
ExitConfirmOpener& ExitConfirmHook() {
  static ExitConfirmOpener opener = OpenExitUnlessSaving;
  return opener;
}

// The scene whose event the engine runs; else the scene made last.
EventSceneHooks* SceneOf(C_EventMain& e) {
  if (EventSceneHooks* s = e.Scene()) return s;
  return CurrentEventScene();
}

// The jump of the conditional jumps: the label in the current file ("*" put in front when
// it has none), the If levels cleared outside a menu call.
void JumpInFile(C_EventMain& e, const std::string& label) { e.CompareJumpNum(1, 1, "==", label, label); }

// Texts kept in 256-byte fields refuse the command when they do not fit, rather than run
// it on a cut file or label name.

struct CompareJumpArgs {
  int chara = 0;  // CompareJumpJoinedParty only
  std::string labelTrue, labelFalse;
};
constexpr ArgField<CompareJumpArgs> kCompareJumpFields[] = {
    TextFieldArg("label_true", &CompareJumpArgs::labelTrue),
    TextFieldArg("label_false", &CompareJumpArgs::labelFalse),
};
constexpr ArgField<CompareJumpArgs> kJoinedPartyFields[] = {
    IntArg("chara", &CompareJumpArgs::chara),
    TextFieldArg("label_true", &CompareJumpArgs::labelTrue),
    TextFieldArg("label_false", &CompareJumpArgs::labelFalse),
};

bool CompareJump(const CommandTokens& t, const CommandContext& c) {
  CompareJumpArgs a;
  if (!ReadArgs(t, *c.vars, kCompareJumpFields, a)) return false;
  std::optional<IfComparison> cmp = ParseIfTokens(t, *c.vars);
  if (!cmp) return false;
  if (cmp->BothTexts())
    c.engine->CompareJumpStr(cmp->left.text, cmp->right.text, cmp->op, a.labelTrue, a.labelFalse);
  else
    c.engine->CompareJumpNum(cmp->LeftNumber(), cmp->RightNumber(), cmp->op, a.labelTrue, a.labelFalse);
  return true;
}

bool CompareJumpJoinedParty(const CommandTokens& t, const CommandContext& c) {
  CompareJumpArgs a;
  if (!ReadArgs(t, *c.vars, kJoinedPartyFields, a)) return false;
  bool inParty = false;
  if (a.chara >= 0 && a.chara <= 10) {
    static const char* const kSlots[] = {"T_PartyChara_0", "T_PartyChara_1", "T_PartyChara_2"};
    // Compared after truncation as numbers, so a slot holding any huge value is simply
    // another character and never an out-of-range conversion.
    for (const char* slot : kSlots)
      if (std::trunc(c.engine->GetFlagNum(slot)) == a.chara) inParty = true;
  }
  const std::string& label = inParty ? a.labelTrue : a.labelFalse;
  if (label.empty()) return false;
  JumpInFile(*c.engine, label);
  return true;
}

struct WaitArgs {
  int time = 0;
};
constexpr ArgField<WaitArgs> kWaitFields[] = {IntArg("time", &WaitArgs::time)};

bool Wait(const CommandTokens& t, const CommandContext& c) {
  WaitArgs a;
  ReadArgs(t, *c.vars, kWaitFields, a);
  c.engine->SetTimeWait(a.time);
  return true;
}

bool ClickWait(const CommandTokens&, const CommandContext& c) {
  c.engine->BeginClickWait();
  return true;
}

// Jump and Call read file and label; Call also notsave.
struct JumpArgs {
  std::string file, label;
  bool noSave = false;
};
constexpr ArgField<JumpArgs> kJumpFields[] = {
    TextFieldArg("file", &JumpArgs::file),
    TextFieldArg("label", &JumpArgs::label),
};
constexpr ArgField<JumpArgs> kCallFields[] = {
    TextFieldArg("file", &JumpArgs::file),
    TextFieldArg("label", &JumpArgs::label),
    BoolArg("notsave", &JumpArgs::noSave),
};

bool Jump(const CommandTokens& t, const CommandContext& c) {
  JumpArgs a;
  if (!ReadArgs(t, *c.vars, kJumpFields, a)) return false;
  return c.engine->JumpToLabel(a.file, a.label) == 0;
}

bool Call(const CommandTokens& t, const CommandContext& c) {
  JumpArgs a;
  if (!ReadArgs(t, *c.vars, kCallFields, a)) return false;
  return c.engine->CallLabel(a.label, a.file, a.noSave) == 0;
}

bool Return(const CommandTokens&, const CommandContext& c) { return c.engine->ReturnFromCall() == 0; }

bool SaveResumeNextReturn(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene) return false;
  scene->SetSaveUpdateAtNextReturn();
  return true;
}

bool CallMenu(const CommandTokens&, const CommandContext& c) {
  C_EventMain& e = *c.engine;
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

bool CallLoad(const CommandTokens&, const CommandContext& c) {
  return c.engine->JumpToLabel("load.evt", "*lbl_Load_startJump") == 0;
}

struct MainMenuArgs {
  bool timeAdvance = false;
  int mapPage = 0;
};
constexpr ArgField<MainMenuArgs> kMainMenuFields[] = {
    BoolArg("time_advance", &MainMenuArgs::timeAdvance),
    IntArg("map_page", &MainMenuArgs::mapPage),
};

bool JumpMainMenu(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  MainMenuArgs a;
  ReadArgs(t, *c.vars, kMainMenuFields, a);
  if (a.timeAdvance) {
    e.SetFlagNum("E_COMMON_TIME", e.GetFlagNum("E_COMMON_TIME") + 1);
    e.SetFlagNum("T_AutoTimeProg", 1);
    // The characters stay elsewhere at night: the menu must offer tonight's places.
    e.UpdateTodayCharaPlace();
  }
  return e.JumpToLabel("mainmenu.evt", a.mapPage != 0 ? "*lbl_pageOutside" : "") == 0;
}

struct CheckDialogArgs {
  std::string button0, button1;  // the labels of the two answers
  bool call = false;
};
constexpr ArgField<CheckDialogArgs> kCheckDialogFields[] = {
    TextFieldArg("button_0", &CheckDialogArgs::button0),
    TextFieldArg("button_1", &CheckDialogArgs::button1),
    BoolArg("call", &CheckDialogArgs::call),
};

bool CheckDialog(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  CheckDialogArgs a;
  if (!ReadArgs(t, *c.vars, kCheckDialogFields, a)) return false;
  EventSceneHooks* scene = SceneOf(e);
  if (!scene || !scene->Windows().dialog) return false;
  int answer = DialogAnswer() ? DialogAnswer()(scene->Windows().dialog) : -1;
  if (answer != 0 && answer != 1) {
    // Not answered yet: this line runs again in the next frame.
    --e.currentLine;
    e.waits.keepRunning = 0;
    return true;
  }
  const std::string& label = answer == 0 ? a.button0 : a.button1;
  if (a.call) return e.CallLabel(label, "", false) == 0;
  return e.JumpToLabel("", label) == 0;
}

bool ExitConfirm(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene || !scene->Windows().dialog) return false;
  if (ExitConfirmHook())
    ExitConfirmHook()(scene->Windows().dialog);
  else
    DebugPrintf("ExitConfirm: the exit confirmation is not available yet\n");
  return true;
}

struct ClickableJumpArgs {
  std::string type = "BTN", file, label, numberVar;
  int page = 0;
  bool call = false;
};
constexpr ArgField<ClickableJumpArgs> kClickableJumpFields[] = {
    TypeFieldArg("type", &ClickableJumpArgs::type),
    IntArg("page", &ClickableJumpArgs::page),
    TextFieldArg("file", &ClickableJumpArgs::file),
    TextFieldArg("label", &ClickableJumpArgs::label),
    TextFieldArg("get_number", &ClickableJumpArgs::numberVar),
    BoolArg("call", &ClickableJumpArgs::call),
};

bool ClickableJump(const CommandTokens& t, const CommandContext& c) {
  ClickableJumpArgs a;
  if (!ReadArgs(t, *c.vars, kClickableJumpFields, a)) return false;
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene) return false;
  SceneWindow* w = scene->Windows().FindWindow(a.type, a.page);
  if (!w) return false;
  w->SetClickCallback(scene->Windows().owner, a.call ? SceneCallEvent : SceneJumpEvent);
  w->eventStrings.assign(1, a.file + "?" + a.label);
  w->ownEvent.clear();
  w->regionVariable = a.numberVar;
  return true;
}

struct RClickArgs {
  std::string file, label;
  bool call = false;
};
constexpr ArgField<RClickArgs> kRClickFields[] = {
    TextFieldArg("file", &RClickArgs::file),
    TextFieldArg("label", &RClickArgs::label),
    BoolArg("call", &RClickArgs::call),
};

bool RClickEvent(const CommandTokens& t, const CommandContext& c) {
  RClickArgs a;
  if (!ReadArgs(t, *c.vars, kRClickFields, a)) return false;
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene) return false;
  scene->SetRightClickEvent(a.file, a.label, a.call);
  return true;
}

bool RClickReset(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(*c.engine);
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

struct ChangeSceneArgs {
  std::string type, map, returnFile, returnLabel;
  bool gameOver = true;
  int randomFloor = 0;
};
constexpr ArgField<ChangeSceneArgs> kChangeSceneFields[] = {
    // Any length: only the few scene names mean anything.
    TextArg("type", &ChangeSceneArgs::type),
    TextFieldArg("map", &ChangeSceneArgs::map),
    TextFieldArg("return_file", &ChangeSceneArgs::returnFile),
    TextFieldArg("return_label", &ChangeSceneArgs::returnLabel),
    BoolArg("gameover", &ChangeSceneArgs::gameOver),
    IntArg("randomFloor", &ChangeSceneArgs::randomFloor),
};

bool ChangeScene(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  ChangeSceneArgs a;
  if (!ReadArgs(t, *c.vars, kChangeSceneFields, a)) return false;
  int next = SceneForType(a.type);
  if (next < 0) return false;
  EventSceneHooks* scene = SceneOf(e);
  if (scene) scene->RequestNextScene(next);
  if (next != kSceneGame) return true;
  // What the battle reads when it starts, and where it sends the script afterwards.
  if (!a.map.empty()) e.SetFlagStr("T_BattleMapFile", a.map);
  e.SetFlagStr("T_BattleReturnFile", a.returnFile);
  if (!a.returnLabel.empty()) {
    e.SetFlagStr("T_BattleReturnLabel", a.returnLabel);
    if (a.returnFile.empty()) e.SetFlagStr("T_BattleReturnFile", e.FileName());
  } else {
    e.SetFlagStr("T_BattleReturnLabel", "");
  }
  e.SetFlagNum("T_BattleIsLoseGameOver", a.gameOver ? 1 : 0);
  if (a.randomFloor > 0) e.SetFlagNum("T_BattleRandomFloor", a.randomFloor);
  return true;
}

bool ResetTitle(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene) return true;
  // Back at the title nothing of the story may show or be saved again: the event picture
  // and the first three stand characters' meshes (the event picture's parts) go, and the
  // checkpoint and save record are emptied, so a save from the title's menus cannot write
  // the story just left.
  if (ScenePictureSet* set = scene->Pictures()) {
    if (set->solidEvent) set->solidEvent->active = 0;
    for (int k = 0; k < kEventPartCount; ++k) {
      C_SolidCharaLayer* chara = set->StandChara(k);
      if (!chara) continue;
      chara->FrontMesh()->composite = 0;
      chara->FreeMesh(0);
    }
  }
  scene->ResetSaveRecords();
  return true;
}

bool ExitGame(const CommandTokens&, const CommandContext&) {
  // The main loop ends after this frame, as closing the window ends it.
  PostQuit();
  return true;
}

struct JumpUrlArgs {
  std::optional<std::string> url;  // none: the command does nothing
};
constexpr ArgField<JumpUrlArgs> kJumpUrlFields[] = {
    CustomArg<JumpUrlArgs>("url", [](JumpUrlArgs& a, const Attribute& at, std::string_view) {
      a.url = at.value;
      return true;
    }),
};

bool JumpURL(const CommandTokens& t, const CommandContext& c) {
  JumpUrlArgs a;
  ReadArgs(t, *c.vars, kJumpUrlFields, a);
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!a.url || !scene) return false;
  // Checked before the screen mode changes: a refused address leaves the game as it is.
  if (!sys::IsOpenableWebAddress(*a.url)) return false;
  // The browser opens beside the game, which cannot stay over it in full screen.
  scene->LeaveFullScreen();
  return sys::OpenWebAddress(*a.url);
}

using G = CommandGroup;

constexpr CommandRow kFlowCommands[] = {
    {"JumpURL", G::kFlow, &JumpURL},
    {"ChangeScene", G::kFlow, &ChangeScene},
    {"ExitGame", G::kFlow, &ExitGame},
    {"ExitConfirm", G::kFlow, &ExitConfirm},
    {"RClickEvent", G::kFlow, &RClickEvent},
    {"RClickReset", G::kFlow, &RClickReset},
    {"CallMenu", G::kFlow, &CallMenu},
    {"CallLoad", G::kFlow, &CallLoad},
    {"ResetTitle", G::kFlow, &ResetTitle},
    {"CheckDialog", G::kFlow, &CheckDialog},
    {"SaveResumeNextReturn", G::kFlow, &SaveResumeNextReturn},
    {"Wait", G::kFlow, &Wait},
    {"WaitClick", G::kFlow, &ClickWait},
    {"PageBreak", G::kFlow, &ClickWait},
    {"Jump", G::kFlow, &Jump},
    {"Call", G::kFlow, &Call},
    {"Return", G::kFlow, &Return},
    {"CompareJump", G::kFlow, &CompareJump},
    {"CompareJumpJoinedParty", G::kFlow, &CompareJumpJoinedParty},
    {"ClickableJump", G::kFlow, &ClickableJump},
    {"JumpMainMenu", G::kFlow, &JumpMainMenu},
};

}  // namespace

// An empty hook puts the default back.
void SetDialogAnswerSource(DialogAnswerSource source) {
  DialogAnswer() = source ? std::move(source) : DialogAnswerSource(PlayerAnswer);
}
void SetExitConfirmOpener(ExitConfirmOpener opener) {
  ExitConfirmHook() = opener ? std::move(opener) : ExitConfirmOpener(OpenExitUnlessSaving);
}
std::span<const CommandRow> FlowCommandRows() { return kFlowCommands; }

CommandHandler BindFlowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine) {
  return BindCommandNamed(kFlowCommands, name, CommandContext{&engine, &vars});
}
