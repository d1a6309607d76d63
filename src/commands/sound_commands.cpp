#include "commands/sound_commands.h"


#include "core/debug_output.h"
#include "audio/sound_bindings.h"
#include "audio/sound_player.h"
#include "commands/attributes.h"

namespace {

// The attributes the sound commands read, with their defaults.
struct SoundAttributes {
  std::string file;
  int time = 0;
  int volume = 100;
  int buf = 0;
  bool fileTooLong = false;
};

SoundAttributes Read(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a;
  for (const Attribute& at : ReadAttributes(tokens, vars)) {
    if (at.key == "file") {
      // A later "file" that fits replaces a refused one, as it would replace any value.
      a.fileTooLong = !IsUsableSoundName(at.value);
      if (!a.fileTooLong) a.file = at.value;
    } else if (at.key == "time") {
      a.time = ReadInt(at.value);
    } else if (at.key == "volume") {
      a.volume = ReadInt(at.value);
    } else if (at.key == "buf") {
      a.buf = ReadInt(at.value);
    }
  }
  return a;
}

const char* Name(const CommandTokens& tokens) { return tokens.empty() ? "" : tokens[0].c_str(); }

bool RefuseFile(const CommandTokens& tokens, const SoundAttributes& a) {
  if (!a.fileTooLong) return false;
  ReportOverlongValue(Name(tokens), "file", kSoundNameFieldBytes);
  return true;
}

bool RefuseSlot(const CommandTokens& tokens, int buf) {
  if (IsSeSlot(buf)) return false;
  DebugPrintf("%s: effect slot %d is not one of 0..%d; the command is refused\n", Name(tokens), buf,
              kSeSlotCount - 1);
  return true;
}

}  // namespace

bool Cmd_PlayBGM(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (RefuseFile(tokens, a) || !g_SoundPlayer) return false;
  if (a.time > 1) return CrossFadeBgmFile(a.file.c_str(), a.time, ClampVolume(a.volume)) == 0;
  PlayBgmFile(a.file.c_str(), a.time);
  g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, ClampVolume(a.volume));
  return true;
}

bool Cmd_StopBGM(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (!g_SoundPlayer) return false;
  FadeOutBgm(a.time);
  return true;
}

bool Cmd_PropBGM(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (!g_SoundPlayer) return false;
  // With time 0 the fade ends at its first step, so the value changes at the next frame.
  StartSlotFade(g_SoundPlayer->BgmVolume(g_CurrentBgmSlot), a.volume, a.time);
  return true;
}

bool Cmd_PlaySE(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (RefuseFile(tokens, a) || a.file.empty() || RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  PlaySeFile(a.buf, a.file.c_str());
  g_SoundPlayer->SetSeVolume(a.buf, ClampVolume(a.volume));
  return true;
}

bool Cmd_StopSE(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  g_SoundPlayer->StopSe(a.buf);
  return true;
}

bool Cmd_PropSE(const CommandTokens& tokens, const VariableReader& vars) {
  SoundAttributes a = Read(tokens, vars);
  if (RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  g_SoundPlayer->SetSeVolume(a.buf, ClampVolume(a.volume));
  return true;
}

bool Cmd_StopAllSE(const CommandTokens& tokens, const VariableReader& vars) {
  if (!g_SoundPlayer) return false;
  StopAllSoundEffects();
  return true;
}

namespace {

using SoundHandler = bool (*)(const CommandTokens&, const VariableReader&);

struct SoundCommand {
  const char* name;
  SoundHandler handler;
};

constexpr SoundCommand kSoundCommands[] = {
    {"PlayBGM", Cmd_PlayBGM}, {"StopBGM", Cmd_StopBGM}, {"PropBGM", Cmd_PropBGM},     {"PlaySE", Cmd_PlaySE},
    {"StopSE", Cmd_StopSE},   {"PropSE", Cmd_PropSE},   {"StopAllSE", Cmd_StopAllSE},
};

}  // namespace

CommandHandler BindSoundCommand(const std::string& name, const VariableReader& vars) {
  for (const SoundCommand& c : kSoundCommands) {
    if (name == c.name) {
      SoundHandler h = c.handler;
      const VariableReader* v = &vars;
      return [h, v](const CommandTokens& tokens) { return h(tokens, *v); };
    }
  }
  return {};
}

void RegisterSoundCommands(CommandMap& map, const VariableReader& vars) {
  for (const SoundCommand& c : kSoundCommands) map.Register(c.name, BindSoundCommand(c.name, vars));
}
