// The commands the engine knows whose handlers are not built yet: the help and
// configuration controls, the movie, and the save slots, fades, game state and toggles.
// Each is registered all the same and writes a debug line when a script uses it, so the
// script runs on.
#pragma once
#include <span>

#include "commands/command_map.h"

// One row per command, every one without a handler.
std::span<const CommandRow> PendingCommandRows();
