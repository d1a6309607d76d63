// Stand-ins for the scenes of later work: the battle and the viewer. Each keeps what the
// scene switch and the frame need of its scene and nothing more.
#pragma once
#include "app/base_scene.h"

// Stand-in until the battle scene exists. Building a battle takes a while (map, models,
// units), during which the loading screen shows; this one waits as long as a small map
// takes so the loading screen runs its course.
class C_SceneGameStandIn : public C_BaseScene {
 public:
  C_SceneGameStandIn() : C_BaseScene(kSceneGame) {}
  void Init() override;
  void SetRenderStates() override;
};

// Stand-in until the viewer scene exists.
class C_SceneViewerStandIn : public C_BaseScene {
 public:
  C_SceneViewerStandIn() : C_BaseScene(kSceneViewer) {}
  void SetRenderStates() override;
};
