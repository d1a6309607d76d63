// The engine's side of the history view: it is a mode of the scene (kEventHistoryView) that
// the backlog window's wheel and right click, the command DispHistory and the script
// functions enter and leave.
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/window_functions.h"
#include "script/window_registry.h"
#include "gfx2d/scene_window_set.h"

namespace {

constexpr int kHistoryFadeMs = 200;

// The scene whose event the engine runs; else the scene made last.
EventSceneHooks* HistoryScene(const C_EventMain& engine) {
  if (EventSceneHooks* s = engine.Scene()) return s;
  return CurrentEventScene();
}

// The history window's view of the engine: whichever engine runs now, so a window made
// before the engine was replaced never reads a gone one.
class EngineHistory : public HistoryHooks {
 public:
  const std::deque<std::string>& HistoryTexts() const override { return g_EventMain ? g_EventMain->history.texts : empty_; }
  const std::deque<std::string>& HistoryVoices() const override {
    return g_EventMain ? g_EventMain->history.voices : empty_;
  }
  void OpenHistory() override {
    if (g_EventMain) g_EventMain->OpenHistory();
  }
  void CloseHistory() override {
    if (g_EventMain) g_EventMain->CloseHistory();
  }
  void PlayVoice(const std::string& tag) override { ::PlayVoice(tag); }

 private:
  std::deque<std::string> empty_;
};

}  // namespace

HistoryHooks* EngineHistoryHooks() {
  static EngineHistory hooks;
  return &hooks;
}

int C_EventMain::OpenHistory() {
  EventSceneHooks* scene = HistoryScene(*this);
  if (!scene || !scene->Windows().history) return 0;
  SceneEventFields& fields = scene->EventFields();
  // A running script line must finish first: the view would stop it in the middle.
  if (fields.eventState != kEventNone && fields.eventState != kEventWaiting) return 0;
  C_HistoryWindowLayer* window = scene->Windows().history;
  if (window->opened) return 0;
  fields.SetEventState(kEventHistoryView);
  window->ScrollToNewest();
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
