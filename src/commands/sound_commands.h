// The music and effect commands: PlayBGM, StopBGM, PropBGM, PlaySE, StopSE, PropSE and
// StopAllSE, over g_SoundPlayer. Each handler reads its attributes in the order written (a
// later value of a key overrides an earlier one), replacing "&name" and "$name" values
// from the variables, and returns true when the command took effect. Unknown attributes
// are ignored. The load replay of a saved game sends PlayBGM and StopBGM lines through the
// same handlers.
//
//   PlayBGM   file (text up to 254 bytes), time (ms, 0), volume (percent, 100)
//             time > 1: cross-fade to the piece on the other slot, rising to volume;
//             else: play it on the current slot (nothing for the current piece), then the
//             slot's volume := volume. "loop" and "cross_fade" are accepted and unused.
//   StopBGM   time (ms, 0): fade the current slot to 0 and stop it, or stop it at once
//   PropBGM   time (ms, 0), volume (percent, 100): fade the current slot to volume; a
//             volume that reaches 0 stops the music
//   PlaySE    file, buf (slot 0..29, 0), volume (percent, 100): load, play once, set volume
//   StopSE    buf (slot, 0)
//   PropSE    buf (slot, 0), volume (percent, 100)
//   StopAllSE no attributes: stops all 30 effect slots
//
// A slot outside 0..29 and an overlong file name refuse the command (nothing is touched).
#pragma once
#include <span>
#include <string>

#include "commands/command_map.h"
#include "commands/command_tokens.h"

// One row per command; the handlers read only the context's variables.
std::span<const CommandRow> SoundCommandRows();

// The handler of one of the commands above, reading variables from vars (which must
// outlive the handler); an empty handler for any other name.
CommandHandler BindSoundCommand(const std::string& name, const VariableReader& vars);

// Registers the seven commands in the map, reading variables from vars (which must
// outlive the map's use of them).
void RegisterSoundCommands(CommandMap& map, const VariableReader& vars);
