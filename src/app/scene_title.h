// The title scene, the adventure scene's start, and the stand-ins of the other kinds.
#pragma once
#include "app/base_scene.h"

// The title screen. Its first start in a run runs the game's first script, a later return
// to the title the debug menu; its frame step is the common scene step.
class C_SceneTitle : public C_BaseScene {
 public:
  C_SceneTitle() : C_BaseScene(kSceneTitle) {}
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  gpu::Result Render() override;

  int titleField = 0;
};

// The adventure scene: for now it starts the story's first script and runs the common
// step. Stand-in until the adventure scene exists for its messages, settings and movie.
class C_SceneSandBoxStandIn : public C_BaseScene {
 public:
  C_SceneSandBoxStandIn() : C_BaseScene(kSceneSandBox) {}
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  gpu::Result Render() override;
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

// Stand-in until the movie player exists: no movie ever plays.
inline bool MoviePlayingStandIn() { return false; }
