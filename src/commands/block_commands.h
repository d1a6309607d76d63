// The commands that open and close conditional blocks and loops, on the engine's If and
// loop stacks: If and ElseIf (their condition as the If expression reads it; a condition
// that cannot be read is false), Else, Endif, Loop (count, 1) and EndLoop. The condition of
// a block that is being skipped is never evaluated.
#pragma once
#include <span>

#include "commands/command_map.h"

// One row per command; the handlers need the context's engine.
std::span<const CommandRow> BlockCommandRows();
