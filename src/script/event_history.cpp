// The engine's side of the history view: it is a mode of the scene (kEventHistoryView) that
// the backlog window's wheel and right click, the command DispHistory and the script
// functions enter and leave.
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/window_functions.h"

namespace {

constexpr int kHistoryFadeMs = 200;

// The scene whose event the engine runs; else the scene made last.
EventSceneHooks* HistoryScene(const C_EventMain& engine) {
  if (EventSceneHooks* s = engine.Scene()) return s;
  return CurrentEventScene();
}

}  // namespace

int C_EventMain::OpenHistory() {
  EventSceneHooks* scene = HistoryScene(*this);
  if (!scene || !scene->Windows().history) return 0;
  SceneEventFields& fields = scene->EventFields();
  // A running script line must finish first: the view would stop it in the middle.
  if (fields.eventState != kEventNone && fields.eventState != kEventWaiting) return 0;
  SceneWindow* window = scene->Windows().history;
  if (window->opened) return 0;
  fields.SetEventState(kEventHistoryView);
  window->scrollPos = static_cast<int>(history.texts.size()) - 1;
  window->FillRows(history.texts);
  OpenWindowAndChildren(window, kHistoryFadeMs);
  return 0;
}

int C_EventMain::CloseHistory() {
  EventSceneHooks* scene = HistoryScene(*this);
  if (!scene || !scene->Windows().history || !scene->Windows().history->opened) return 0;
  SceneEventFields& fields = scene->EventFields();
  fields.eventState = fields.prevEventState;
  scene->Windows().history->opened = 0;
  CloseWindowAndChildren(scene->Windows().history, kHistoryFadeMs);
  return 0;
}
