// The scene a command acts on: the one whose event the engine runs, else the scene made
// last (a command run from a control or the dialog while no event runs on a scene).
#pragma once
#include "commands/command_map.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

inline EventSceneHooks* SceneOf(const CommandContext& c) {
  if (c.engine)
    if (EventSceneHooks* s = c.engine->Scene()) return s;
  return CurrentEventScene();
}
