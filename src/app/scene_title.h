// The title scene (kind 1, "SCENE_TITLE").
#pragma once
#include "scene/base_scene.h"

// The title screen. Its first start in a run runs the game's first script, a later return
// to the title the debug menu. Its frame is the common scene step; while a movie plays
// the whole scene stands still and the movie fills the window. It answers no script
// messages: the common step empties them unread.
class C_SceneTitle : public C_BaseScene {
 public:
  C_SceneTitle() : C_BaseScene(kSceneTitle) {}
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  // Its 2D layers and scripts; never while a movie plays.
  bool AtRest() override;
  gpu::Result Render() override;

  int titleField = 0;
};
