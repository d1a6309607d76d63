// The adventure scene (kind 0, "SCENE_SANDBOX"), in which the whole story runs.
#pragma once
#include "scene/base_scene.h"

// The adventure. Its start runs the story's first script, then the event a battle left
// for it, sets the lighting of its 3D parts, shows or hides the status display and loads
// the player's settings. Its frame is the common scene step with two additions: the
// settings screen's sliders drive the volumes live, and the scripts' messages are
// answered after the script step. While a movie plays the scene stands still and the
// movie shows letter-boxed.
class C_SceneSandBox : public C_BaseScene {
 public:
  C_SceneSandBox() : C_BaseScene(kSceneSandBox) {}
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  // Its 2D layers and scripts; never while a movie plays.
  bool AtRest() override;
  gpu::Result Render() override;
  int ProcMessage() override;

  // 0 while the settings screen is open ("GET_CONFDATA" to "END_CONFDATA"): the first
  // three sliders then set the music, effect and voice volumes every frame. -1: off.
  int liveVolumeLink = -1;

 private:
  void ApplyLightAndFog();
  void ShowOrHideStatus();
  void LoadSettings();
  void UpdateLiveVolumes();
};
