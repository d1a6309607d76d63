#include "commands/movie_commands.h"

#include "audio/movie_player.h"
#include "commands/command_args.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

namespace {

struct MovieArgs {
  std::string file;
  bool cancel = false;
};

constexpr ArgField<MovieArgs> kMovieFields[] = {
    TextArg("file", &MovieArgs::file),
    BoolArg("cancel", &MovieArgs::cancel),
};

bool PlayMovieCommand(const CommandTokens& tokens, const CommandContext& c) {
  MovieArgs a;
  if (!ReadArgs(tokens, *c.vars, kMovieFields, a) || !g_MoviePlayer) return false;
  // The file the player will open, not merely one the game can read: a packaged movie
  // passes FileExists but cannot be decoded.
  if (ResolveLooseFile(a.file.c_str()).empty()) return false;
  if (OpenMovieTexture(g_MoviePlayer, g_Device, a.file.c_str()) != kMovieOk) return false;
  // The movie plays in a window (as the system's player did); only now that it plays.
  EventSceneHooks* scene = c.engine && c.engine->Scene() ? c.engine->Scene() : CurrentEventScene();
  if (scene) scene->LeaveFullScreen();
  g_MoviePlayer->cancelable = a.cancel ? 1 : 0;
  return true;
}

constexpr CommandRow kMovieCommands[] = {
    {"PlayMovie", CommandGroup::kPlainPicture, &PlayMovieCommand},
};

}  // namespace

std::span<const CommandRow> MovieCommandRows() { return kMovieCommands; }
