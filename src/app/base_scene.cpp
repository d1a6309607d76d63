/*
 * Default behaviour for scenes: the shared 2D target is dropped and rebuilt around a device reset,
 * a switch request is passed on, and a frame shows only the fade layer over black.
 */
#include "app/base_scene.h"

#include "app/device.h"
#include "gfx2d/layer_2d_target.h"

C_BaseScene* g_CurrentScene = nullptr;

void C_BaseScene::ReleaseDeviceObjects() { Release2DTarget(); }

gpu::Result C_BaseScene::RestoreDeviceObjects() {
  Create2DTarget();
  return g_Shared2DTarget && g_Shared2DTarget->texture ? gpu::kOk : gpu::kFail;
}

void C_BaseScene::SetRenderStates() { SetDefaultRenderStates(1); }

int C_BaseScene::Update(const PadInput&) {
  int next = requestedNextScene;
  requestedNextScene = -1;
  return next;
}

gpu::Result C_BaseScene::Render() {
  // With no device there is nothing to draw, and that counts as success.
  if (!g_Device) return gpu::kOk;
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  g_Device->BeginScene();
  g_Device->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  g_Device->EndScene();
  return g_Device->Present();
}
