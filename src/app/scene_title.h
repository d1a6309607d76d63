// The title scene and the stand-ins of the other scene kinds.
#pragma once
#include "app/base_scene.h"

// The title screen. Its layers and menus arrive with the scene core; for now it shows the
// cleared screen with the fade over it.
class C_SceneTitle : public C_BaseScene {
 public:
  C_SceneTitle() : C_BaseScene(kSceneTitle) {}
  gpu::Result Render() override;
  // Stand-in until the scene core's layer drawing exists: the title has no layers yet.
  virtual void Draw2DLayers() {}

  int titleField = 0;
};

// Stand-in until the adventure scene exists: an empty screen with the fade.
class C_SceneSandBoxStandIn : public C_BaseScene {
 public:
  C_SceneSandBoxStandIn() : C_BaseScene(kSceneSandBox) {}
};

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
