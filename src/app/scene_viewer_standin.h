// Stand-in for the viewer scene until it exists.
#pragma once
#include "scene/base_scene.h"

class C_SceneViewerStandIn : public C_BaseScene {
 public:
  C_SceneViewerStandIn() : C_BaseScene(kSceneViewer) {}
  void SetRenderStates() override;
};
