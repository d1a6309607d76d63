#include "commands/save_commands.h"

#include <string>

#include "commands/command_args.h"
#include "commands/command_scene.h"
#include "core/debug_output.h"
#include "gfx2d/dialog_set.h"
#include "gfx2d/scene_window_set.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

// 不正なセーブデータ in the engine's code page.
const char kUnreadableSlotText[] = "\x95\x73\x90\xb3\x82\xc8\x83\x5a\x81\x5b\x83\x75\x83\x66\x81\x5b\x83\x5e";

namespace {

constexpr const char* kNoSlot = "NULL";
// The preview after the date in the save and load menus: at most this many characters.
constexpr int kPreviewChars = 20;

struct SlotArgs {
  int number = -1;
  bool dialog = false;
  bool active = false;
  bool linebreak = false;
  std::string vovoder, vovoderPage, label, name;
};

constexpr ArgField<SlotArgs> kSaveDataFields[] = {
    IntArg("number", &SlotArgs::number),
    BoolArg("dialog", &SlotArgs::dialog),
};
constexpr ArgField<SlotArgs> kNumberFields[] = {IntArg("number", &SlotArgs::number)};
constexpr ArgField<SlotArgs> kActiveFields[] = {BoolArg("active", &SlotArgs::active)};
constexpr ArgField<SlotArgs> kNameFields[] = {TextFieldArg("name", &SlotArgs::name)};
constexpr ArgField<SlotArgs> kQueryFields[] = {
    IntArg("number", &SlotArgs::number),
    TextFieldArg("vovoder", &SlotArgs::vovoder),
};
constexpr ArgField<SlotArgs> kDateFields[] = {
    IntArg("number", &SlotArgs::number),
    TextFieldArg("vovoder", &SlotArgs::vovoder),
    BoolArg("linebreak", &SlotArgs::linebreak, BoolSpelling::kTrueOnly),
};
constexpr ArgField<SlotArgs> kNewestFields[] = {
    TextFieldArg("vovoder", &SlotArgs::vovoder),
    TextFieldArg("vovoder_page", &SlotArgs::vovoderPage),
};
constexpr ArgField<SlotArgs> kOtherFields[] = {
    IntArg("number", &SlotArgs::number),
    TextFieldArg("label", &SlotArgs::label),
};

// The slot commands whose slot defaults to 0 rather than -1.
SlotArgs SlotZero() {
  SlotArgs a;
  a.number = 0;
  return a;
}

bool SaveData(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kSaveDataFields, a) || a.number < 0) return false;
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return false;
  if (!a.dialog) return scene->SaveGameData(a.number);
  C_DialogSet* dialog = scene->Windows().dialog;
  // The slot goes with the confirmation that opened: one the player is answering already
  // keeps the slot its question names.
  if (!dialog || !dialog->OpenSaveConfirm(a.number)) return false;
  dialog->pendingSlot = a.number;
  return true;
}

bool LoadData(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kNumberFields, a) || a.number < 0) return false;
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return false;
  C_EventMain* e = c.engine;
  const int slot = a.number;
  // The load runs the message-window script and puts the script at its saved line, which
  // cannot happen inside the line that asks for it: the runner stops here and the load
  // follows the frame step, whose next run starts at the restored line.
  if (e->InStep()) e->waits.keepRunning = 0;
  e->RunAfterStep([e, scene, slot] {
    CallStack& calls = e->callStack;
    const CallStack kept = calls;
    calls.files.clear();
    calls.returnLines.clear();
    calls.callDepth = 0;
    const std::string fileBefore = e->FileName();
    const int lineBefore = e->currentLine;
    scene->LoadGameData(slot);
    // A load that was refused (a missing or unreadable slot) left the script where it
    // was: it goes on after the line, with the calls it had (a menu must still be able to
    // return).
    if (e->FileName() == fileBefore && e->currentLine == lineBefore) calls = kept;
  });
  return true;
}

bool SaveUpdate(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  ReadArgs(t, *c.vars, kActiveFields, a);
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return false;
  scene->SetSaveUpdate(a.active);
  if (a.active) {
    c.engine->MarkResumeLine();
    scene->UpdateCheckpoint();
  }
  return true;
}

bool SetSaveName(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kNameFields, a)) return false;
  c.engine->saveName = a.name;
  return true;
}

bool GetSaveName(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kQueryFields, a) || a.number < 0 || a.vovoder.empty()) return false;
  EventSceneHooks* scene = SceneOf(c);
  std::string name;
  const bool own = scene && scene->SaveSlotExists(a.number) && scene->IsOwnSaveSlot(a.number);
  if (!own || scene->ReadSaveSlotValue(a.number, "@saveName", name) < 0) name = kNoSlot;
  c.engine->flags.SetTempFlagStr(a.vovoder, name);
  return true;
}

// "2008/06/01/ 12:34:56" with its first "/ " replaced.
std::string JoinDate(std::string date, const char* with) {
  const size_t at = date.find("/ ");
  if (at != std::string::npos) date.replace(at, 2, with);
  return date;
}

bool GetSaveDateData(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kDateFields, a) || a.number < 0 || a.vovoder.empty()) return false;
  EventSceneHooks* scene = SceneOf(c);
  std::string out = kNoSlot;
  std::string date;
  if (!scene || !scene->SaveSlotExists(a.number)) {
    out = kNoSlot;
  } else if (scene->ReadSaveSlotValue(a.number, "@saveDate", date) < 0 || date.empty()) {
    // A slot that gives no line (torn, or scrambled with another key) is shown as such and
    // the game goes on; every slot this game writes has a date.
    out = kUnreadableSlotText;
  } else if (!a.linebreak) {
    out = JoinDate(date, " ");
  } else {
    out = JoinDate(date, "\n") + "\n\n";
    std::string text, preview;
    if (scene->GetSaveSlotText(a.number, text) == 0 && !text.empty())
      out += "[" + text + "]\n";
    else
      out += "\n";
    if (scene->GetSaveSlotPreview(a.number, preview, kPreviewChars) == 0) out += preview;
  }
  c.engine->flags.SetTempFlagStr(a.vovoder, out);
  return true;
}

bool CheckNewSaveData(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kNewestFields, a)) return false;
  EventSceneHooks* scene = SceneOf(c);
  const int n = scene ? scene->NewestSaveSlot() : -1;
  if (!a.vovoder.empty()) c.engine->flags.SetTempFlagNum(a.vovoder, n);
  if (!a.vovoderPage.empty()) c.engine->flags.SetTempFlagNum(a.vovoderPage, n / 10);
  return true;
}

bool CheckOtherSaveData(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a = SlotZero();
  if (!ReadArgs(t, *c.vars, kOtherFields, a)) return false;
  EventSceneHooks* scene = SceneOf(c);
  if (scene && scene->IsOwnSaveSlot(a.number)) return true;
  // Without a label there is nowhere to go: jumping to an empty label would restart the
  // current file.
  if (a.label.empty()) {
    DebugPrintf("CheckOtherSaveData: slot %d is no save of this game and no label is given\n", a.number);
    return false;
  }
  return c.engine->JumpToLabel("", a.label) == 0;
}

bool GetThumbFileName(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a;
  if (!ReadArgs(t, *c.vars, kQueryFields, a) || a.number < 0 || a.vovoder.empty()) return false;
  EventSceneHooks* scene = SceneOf(c);
  // A name inside the game folder, as every picture is named: a full path would be one the
  // picture loader refuses.
  std::string name = scene ? scene->ThumbnailName(a.number) : std::string();
  c.engine->flags.SetTempFlagStr(a.vovoder, name.empty() ? kNoSlot : name);
  return true;
}

bool ScreenShotAllocThumb(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return false;
  scene->RequestThumbnail();
  return true;
}

bool ScreenShotSaveThumb(const CommandTokens& t, const CommandContext& c) {
  SlotArgs a = SlotZero();
  if (!ReadArgs(t, *c.vars, kNumberFields, a)) return false;
  EventSceneHooks* scene = SceneOf(c);
  return scene && scene->SaveThumbnail(a.number);
}

using G = CommandGroup;

constexpr CommandRow kSaveCommands[] = {
    {"SaveData", G::kSoundAndState, &SaveData},
    {"LoadData", G::kSoundAndState, &LoadData},
    {"SaveUpdate", G::kSoundAndState, &SaveUpdate},
    {"SetSaveName", G::kSoundAndState, &SetSaveName},
    {"GetSaveName", G::kSoundAndState, &GetSaveName},
    {"GetSaveDateData", G::kSoundAndState, &GetSaveDateData},
    {"CheckNewSaveData", G::kSoundAndState, &CheckNewSaveData},
    {"CheckOtherSaveData", G::kSoundAndState, &CheckOtherSaveData},
    {"GetThumbFileName", G::kSoundAndState, &GetThumbFileName},
    {"ScreenShotAllocThumb", G::kSoundAndState, &ScreenShotAllocThumb},
    {"ScreenShotSaveThumb", G::kSoundAndState, &ScreenShotSaveThumb},
};

}  // namespace

std::span<const CommandRow> SaveCommandRows() { return kSaveCommands; }
