// The movie command, PlayMovie: plays a movie into the movie texture over the scene.
//
//   PlayMovie  file (text), cancel ("true", "TRUE" or "True": a click skips it)
//
// The movie is played from its loose file; a name that reaches none (missing, or only
// packaged, which the decoder cannot read) does nothing. Only a movie that has opened
// takes the game out of full screen, so a movie that cannot play leaves the screen as
// it was. Returns true when the movie started.
#pragma once
#include <span>

#include "commands/command_map.h"

std::span<const CommandRow> MovieCommandRows();
