#include "script/sound_functions.h"

#include <climits>
#include <cmath>
#include <string>

#include "core/debug_output.h"
#include "audio/sound_bindings.h"
#include "audio/sound_player.h"
#include "script/script_args.h"

namespace {

// A number argument as an int, truncated toward zero as the Lua integer check does, but
// kept inside the int range: a huge number must not wrap round onto a valid slot. Not a
// number (0/0) reads as the lowest int, which no slot, time or volume takes as given.
int CheckInt(lua_State* L, int index) {
  double d = luaL_checknumber(L, index);
  if (std::isnan(d)) return INT_MIN;
  if (d >= double(INT_MAX)) return INT_MAX;
  if (d <= double(INT_MIN)) return INT_MIN;
  return int(d);
}

// A file-name argument; false (with a debug line) when it cannot be used as a name.
bool CheckName(lua_State* L, int index, const char* function, std::string& out) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  out.assign(s, n);
  if (IsUsableSoundName(out)) return true;
  DebugPrintf("%s: a file name of %zu bytes does not fit %zu bytes; nothing is played\n", function, n,
              kSoundNameFieldBytes - 1);
  return false;
}

int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

int ScPlayBGM(lua_State* L) {
  int fileAt = ArgFromLast(L, 3, 0), timeAt = ArgFromLast(L, 3, 1), flagAt = ArgFromLast(L, 3, 2);
  std::string file;
  bool usable = CheckName(L, fileAt, "ScPlayBGM", file);
  int time = CheckInt(L, timeAt);
  luaL_checknumber(L, flagAt);  // has no effect, but must be a number all the same
  if (usable) PlayBgmFile(file.c_str(), time);
  return PushZero(L);
}

int ScCrossFadeBGM(lua_State* L) {
  int fileAt = ArgFromLast(L, 3, 0), timeAt = ArgFromLast(L, 3, 1), volumeAt = ArgFromLast(L, 3, 2);
  std::string file;
  bool usable = CheckName(L, fileAt, "ScCrossFadeBGM", file);
  int time = CheckInt(L, timeAt);
  int volume = CheckInt(L, volumeAt);
  if (usable) CrossFadeBgmFile(file.c_str(), time, ClampVolume(volume));
  return PushZero(L);
}

int ScStopBGM(lua_State* L) {
  FadeOutBgm(CheckInt(L, ArgFromLast(L, 1, 0)));
  return PushZero(L);
}

int ScVolumeBGM(lua_State* L) {
  int volume = CheckInt(L, ArgFromLast(L, 1, 0));
  if (g_SoundPlayer) g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, ClampVolume(volume));
  return PushZero(L);
}

int ScPlaySE(lua_State* L) {
  int channelAt = ArgFromLast(L, 3, 0), fileAt = ArgFromLast(L, 3, 1), flagAt = ArgFromLast(L, 3, 2);
  int channel = CheckInt(L, channelAt);
  std::string file;
  bool usable = CheckName(L, fileAt, "ScPlaySE", file);
  luaL_checknumber(L, flagAt);  // effects started here never loop
  // PlaySeFile refuses a channel outside the effect slots, the negative ones included.
  if (usable) PlaySeFile(channel, file.c_str());
  return PushZero(L);
}

int ScStopSE(lua_State* L) {
  int channel = CheckInt(L, ArgFromLast(L, 1, 0));
  if (g_SoundPlayer && IsSeSlot(channel)) g_SoundPlayer->StopSe(channel);
  return PushZero(L);
}

int ScStopAllSE(lua_State* L) {
  StopAllSoundEffects();
  return PushZero(L);
}

int ScVolumeSE(lua_State* L) {
  int channelAt = ArgFromLast(L, 2, 0), volumeAt = ArgFromLast(L, 2, 1);
  int channel = CheckInt(L, channelAt);
  int volume = CheckInt(L, volumeAt);
  if (g_SoundPlayer && IsSeSlot(channel)) g_SoundPlayer->SetSeVolume(channel, ClampVolume(volume));
  return PushZero(L);
}

}  // namespace

const luaL_Reg kSoundScriptFunctions[] = {
    {"ScPlayBGM", ScPlayBGM}, {"ScStopBGM", ScStopBGM},     {"ScVolumeBGM", ScVolumeBGM},
    {"ScCrossFadeBGM", ScCrossFadeBGM}, {"ScPlaySE", ScPlaySE}, {"ScStopSE", ScStopSE},
    {"ScStopAllSE", ScStopAllSE}, {"ScVolumeSE", ScVolumeSE}, {nullptr, nullptr},
};

void RegisterSoundScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kSoundScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}
