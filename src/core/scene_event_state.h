// The scene's event state: what the player's input may do while the scene's event runs.
// The event engine writes it; the scene, its buttons and the windows' touch regions read
// it. It lives this low so the 2D layers can read it without knowing the engine.
#pragma once

enum SceneEventState : int {
  kEventNone = 0,         // no event runs: the player's input is free
  kEventHistoryView = 1,  // the history view is open over the event (the state before it is kept)
  kEventRunning = 2,      // an event runs: its lines, texts and animations are under way
  kEventWaiting = 3,      // the event waits for a click (or a key) with nothing left to animate
};
