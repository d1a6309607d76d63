// What the 2D layers need of the current scene. The scene base implements this and
// registers itself while it is the scene of the run; the layers hold no scene pointer of
// their own for it, so a layer made outside any scene (tools, tests) simply finds none.
#pragma once
#include <cstdint>
#include <string>

#include "core/scene_event_state.h"

class C_BaseLayer;

class LayerSceneHooks {
 public:
  virtual ~LayerSceneHooks() = default;

  // The scene's event state (a SceneEventState).
  virtual int32_t EventState() const = 0;
  // Set while a menu event runs over a waiting script.
  virtual bool MenuCallOpen() const = 0;

  // The layer whose hover pop-up shows (the text and the picture pop-up share it), or
  // null; clearing it takes the pop-up down.
  virtual C_BaseLayer* PopupTarget() const = 0;
  virtual void ClearPopupTarget() = 0;
  // Show the text pop-up or the picture pop-up beside the target; either makes the
  // target the pop-up target.
  virtual void ShowTextPopup(const char* text, C_BaseLayer* target) = 0;
  virtual void SetPicturePopup(const char* framePicture, C_BaseLayer* target, const char* text,
                               const char* picture) = 0;

  // A layer is being destroyed: the scene lets go of every pointer it keeps to it.
  virtual void LayerDestroyed(C_BaseLayer* layer) = 0;

  // Where a layer's input leaves it: a region script's line goes to the command
  // dispatcher of the running event engine, a clicked region's number to a temporary
  // script variable, and a click callback to the scene's jump or call. Without a running
  // engine the first two go nowhere.
  virtual void ExecCommandLine(const char* line) = 0;
  virtual void SetTempFlagNum(const char* name, double value) = 0;
  virtual void JumpEvent(const std::string& file, const std::string& label) = 0;
  virtual void CallEvent(const std::string& file, const std::string& label) = 0;
  // A touched event picture's label, called as a menu over the waiting script; a scene
  // without menus calls it as any other event.
  virtual void CallMenuEvent(const std::string& file, const std::string& label) { CallEvent(file, label); }

  // The user's setting for shaking pictures: while off, deformable pictures are drawn at
  // rest.
  virtual bool PicturesShake() const { return true; }
};

// The current scene of the layers, or null. The scene sets itself and clears itself
// before it goes.
void SetLayerScene(LayerSceneHooks* scene);
LayerSceneHooks* LayerScene();
