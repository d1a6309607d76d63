// Stand-in for the scene base until the scene core exists: the operations the
// application object and the device code call on the current scene, with the device
// handling every scene shares (the shared 2D target goes before a reset and comes back
// after it). The scene core replaces this file.
#pragma once
#include <cstdint>

#include "app/base_object.h"
#include "app/pad_input.h"
#include "platform/gpu/device.h"

enum SceneKind : int { kSceneNone = -1, kSceneSandBox = 0, kSceneTitle = 1, kSceneGame = 2, kSceneViewer = 3 };

class C_BaseScene : public C_BaseObject {
 public:
  explicit C_BaseScene(int kind) : kind_(kind) {}
  ~C_BaseScene() override = default;

  int Kind() const { return kind_; }

  // Default-pool objects go before a device reset and are made again after it.
  virtual void ReleaseDeviceObjects();
  virtual gpu::Result RestoreDeviceObjects();
  virtual void SetRenderStates();
  // The scene core builds the scene here; the stand-in sets the scene's states.
  virtual void Init() { SetRenderStates(); }
  // Writes the system save in the full scene core.
  virtual void Finish() {}
  // The kind to switch to, or -1 to stay.
  virtual int Update(const PadInput& input);
  // Draws and presents; the present's result.
  virtual gpu::Result Render();
  virtual void RenderHUD() {}
  // Puts the party's equipment into effect before Init (the party code does it).
  virtual void ApplyEquipment() {}

  // A scene asks for a switch by setting this; Update hands it over once.
  int requestedNextScene = -1;
  // Thumbnail for the next save: requested by a script, captured after the next draw.
  uint8_t thumbnailRequested = 0;
  int thumbnailSize = 0;

 private:
  int kind_;
};

extern C_BaseScene* g_CurrentScene;
