/*
 * Plays, fades and stops background music and sound effects for script commands. Each handler that
 * takes attributes reads them into one shared struct, refuses names or slots it cannot use, and
 * then acts through the global player or the sound binding functions. Music goes to whichever slot
 * is current, while effects are addressed by the slot number the script gives. A handler returns
 * false when it refuses or when there is no player. One table feeds the row list, the lookup by
 * name and the registration; the last two bind a context with no engine, so handlers may rely only
 * on the variable reader.
 */
#include "commands/sound_commands.h"

#include "core/debug_output.h"
#include "audio/sound_bindings.h"
#include "audio/sound_player.h"
#include "commands/command_args.h"

namespace {

// The attributes the sound commands read, with their defaults.
struct SoundArgs {
  std::string file;
  int time = 0;
  int volume = 100;
  int buf = 0;
  bool fileTooLong = false;
};

// The last "file" decides: a good name after an overlong one plays, while an overlong one after a
// good name is refused although the good name is still stored.
bool StoreSoundFile(SoundArgs& a, const Attribute& at, std::string_view) {
  // A later "file" that fits replaces a refused one, as it would replace any value; the
  // refusal itself waits until the command knows it needs a file.
  a.fileTooLong = !IsUsableSoundName(at.value);
  if (!a.fileTooLong) a.file = at.value;
  return true;
}

constexpr ArgField<SoundArgs> kSoundFields[] = {
    CustomArg("file", &StoreSoundFile),
    IntArg("time", &SoundArgs::time),
    IntArg("volume", &SoundArgs::volume),
    IntArg("buf", &SoundArgs::buf),
};

// The result of ReadArgs is dropped, so a command goes on with whatever was stored and the
// defaults for the rest.
SoundArgs Read(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a;
  ReadArgs(tokens, *c.vars, kSoundFields, a);
  return a;
}

// The pointer belongs to the tokens and is valid only while they are.
const char* Name(const CommandTokens& tokens) { return tokens.empty() ? "" : tokens[0].c_str(); }

// True means refused, here and in RefuseSlot, so callers return false on it.
bool RefuseFile(const CommandTokens& tokens, const SoundArgs& a) {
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

// A time above 1 cross-fades; 0 or 1 starts the file directly. There the volume is set after the
// start, so it reaches the slot that is current by then.
bool PlayBgmCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  if (RefuseFile(tokens, a) || !g_SoundPlayer) return false;
  if (a.time > 1) return CrossFadeBgmFile(a.file.c_str(), a.time, ClampVolume(a.volume)) == 0;
  PlayBgmFile(a.file.c_str(), a.time);
  g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, ClampVolume(a.volume));
  return true;
}

bool StopBgmCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  if (!g_SoundPlayer) return false;
  FadeOutBgm(a.time);
  return true;
}

bool PropBgmCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  if (!g_SoundPlayer) return false;
  // With time 0 the fade ends at its first step, so the value changes at the next frame.
  StartSlotFade(g_SoundPlayer->BgmVolume(g_CurrentBgmSlot), a.volume, a.time);
  return true;
}

bool PlaySeCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  // The overlong test comes before the empty one: a refused name leaves file empty and would
  // otherwise fail without its report.
  if (RefuseFile(tokens, a) || a.file.empty() || RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  PlaySeFile(a.buf, a.file.c_str());
  g_SoundPlayer->SetSeVolume(a.buf, ClampVolume(a.volume));
  return true;
}

bool StopSeCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  if (RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  g_SoundPlayer->StopSe(a.buf);
  return true;
}

bool PropSeCommand(const CommandTokens& tokens, const CommandContext& c) {
  SoundArgs a = Read(tokens, c);
  if (RefuseSlot(tokens, a.buf) || !g_SoundPlayer) return false;
  g_SoundPlayer->SetSeVolume(a.buf, ClampVolume(a.volume));
  return true;
}

bool StopAllSeCommand(const CommandTokens&, const CommandContext&) {
  if (!g_SoundPlayer) return false;
  StopAllSoundEffects();
  return true;
}

using G = CommandGroup;

constexpr CommandRow kSoundCommands[] = {
    {"PlayBGM", G::kSoundAndState, &PlayBgmCommand},  {"StopBGM", G::kSoundAndState, &StopBgmCommand},
    {"PropBGM", G::kSoundAndState, &PropBgmCommand},  {"PlaySE", G::kSoundAndState, &PlaySeCommand},
    {"StopSE", G::kSoundAndState, &StopSeCommand},    {"PropSE", G::kSoundAndState, &PropSeCommand},
    {"StopAllSE", G::kSoundAndState, &StopAllSeCommand},
};

}  // namespace

std::span<const CommandRow> SoundCommandRows() { return kSoundCommands; }

// The context keeps the address of vars, not a copy, so the reader must outlive the handler.
CommandHandler BindSoundCommand(const std::string& name, const VariableReader& vars) {
  return BindCommandNamed(kSoundCommands, name, CommandContext{nullptr, &vars});
}

void RegisterSoundCommands(CommandMap& map, const VariableReader& vars) {
  for (const CommandRow& row : kSoundCommands) map.Register(row.name, BindCommandRow(row, CommandContext{nullptr, &vars}));
}
