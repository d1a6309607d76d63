// Stand-in for the battle scene until it exists: it keeps what the scene switch and the
// frame need of its scene and nothing more.
#pragma once
#include "scene/base_scene.h"

// Building a battle takes a while (map, models, units), during which the loading screen
// shows; this one waits as long as a small map takes so the loading screen runs its course.
class C_SceneGameStandIn : public C_BaseScene {
 public:
  C_SceneGameStandIn() : C_BaseScene(kSceneGame) {}
  void Init() override;
  void SetRenderStates() override;
};
