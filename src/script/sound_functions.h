// The script functions of music and sound effects, as native Lua functions over
// g_SoundPlayer. All read their arguments counting back from the last one given, so
// surplus leading arguments are ignored; a missing argument, or one of the wrong type
// (not a number where a number is read, not a text or number where a name is read),
// raises the Lua argument error in the calling script. Each returns the number 0.
//
//   ScPlayBGM (file, time, flag)        play on the current slot; flag must be a number, unused
//   ScCrossFadeBGM (file, time, volume) cross-fade to the piece on the other slot
//   ScStopBGM (time)                    fade the current music out, or stop it for time <= 0
//   ScVolumeBGM (volume)                the current slot's volume; negative re-applies it
//   ScPlaySE (channel, file, flag)      play once on an effect slot; flag must be a number
//   ScStopSE (channel)                  stop an effect slot
//   ScStopAllSE ()                      stop every effect slot
//   ScVolumeSE (channel, volume)        an effect slot's volume
//
// A channel outside the 30 effect slots, and a file name that does not fit 254 bytes, do
// nothing (the name is reported on the debug output).
#pragma once
#include <lua.hpp>

// name -> function, ending with {nullptr, nullptr}; the script-function table takes these.
extern const luaL_Reg kSoundScriptFunctions[];

// Registers every function of the list as a global of the state.
void RegisterSoundScriptFunctions(lua_State* L);
