// The viewer scene (kind 3): a developer's scene for looking at the game's assets. A
// skinned model file (".x") dropped on the window animates on the background prop under
// the orbit camera, lit (and shadowed, when the start-up settings choose the shadow map)
// by the demo map's light; a deformable picture (".sldt") shows as the event picture or
// as stand character 0 through the ordinary picture commands. The wheel zooms (with Ctrl
// it moves the camera's height), Up and Down step through the model's animations, Left
// and Right turn the camera, and C returns to the title. Generator 0 watches the model
// and the debug text says in red whether the model stands in its area.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chara3d/battle_services.h"
#include "scene/base_scene.h"

class C_AnimeChara;
class C_BaseChara;
class C_Camera;
class C_FxPty;
class C_GenerateChara;
class C_OtherChara;

// The viewer's map set: its light and fog are the viewer's lighting.
constexpr const char* kViewerMapSet = "map_0000set.lua";
constexpr int kViewerGenerators = 128;
constexpr int kViewerEmitters = 128;
// The text of the area test, in the game's code page.
extern const char* const kViewerInsideText;   // "当たってる！"
extern const char* const kViewerOutsideText;  // "当たってない・・・"

class C_SceneViewer : public C_BaseScene {
 public:
  C_SceneViewer() : C_BaseScene(kSceneViewer) {}
  ~C_SceneViewer() override;

  void ReleaseDeviceObjects() override;
  gpu::Result RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  gpu::Result Render() override;

  // The drop of this frame, if any: a model, a picture or nothing; always consumed.
  void HandleDroppedFile();
  // The map set's light and fog, and the model back at the origin facing the camera.
  void LoadViewerMap(const char* file);
  void Draw3D();
  // The shadow pass: the light's view of the model into the shadow target, and the
  // effect set up for the shadowed draws. False when the target cannot be rendered into.
  bool DrawShadowPass(ShadowPassParams* out);
  // One object through the shadow effect, with the light's verdict from the shadow target.
  void DrawShadowed(C_BaseChara* object, const ShadowPassParams& params);

  // The drop command lines: the picture commands with the dropped name passed as one
  // attribute value, whatever it holds.
  static std::string StandCharaCommand();
  static std::string EventPictureCommand();
  // The script variable the drop commands read the dropped name from.
  static constexpr const char* kDropNameVariable = "T_ViewerDroppedFile";

  // ---- members added to the scene, all owned
  C_Camera* camera = nullptr;
  C_AnimeChara* character = nullptr;  // without a model until one is dropped
  C_OtherChara* backgroundProp = nullptr;
  std::vector<C_GenerateChara*> generators;
  C_FxPty* emitters = nullptr;  // kViewerEmitters, one array
  gpu::Texture* shadowTexture = nullptr;
  gpu::Surface* shadowDepth = nullptr;
  // The start-up setting of running without the focus, given back when the viewer ends.
  uint8_t runWhenInactiveBefore = 0;

 private:
  // The shadow target and its depth surface (the message when either cannot be made).
  void CreateShadowTarget();
  void ReleaseShadowTarget();
  // Gives the character up: off the generators' lists first, its model back to the cache.
  void DeleteCharacter();
};
