// Stands for the battle renderer (the light-effect, shadow-map and fixed-function
// paths with the close-up, mini-map, markers and HUD) until it lands: one fixed-function
// pass of the map, the sky, the units and the emitters under the follow camera and the
// map's light, then the scene's 2D layers and the fade.
#include "battle/scene_game_dummy.h"

#include "chara3d/camera.h"
#include "chara3d/other_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "gfx2d/layer_2d_target.h"
#include "world3d/fx_pty.h"
#include "world3d/map_pty.h"
#include "world3d/scene_conf.h"

void C_SceneGame_Dummy::SetRenderStates() { SetDefaultRenderStates(0); }

void C_SceneGame_Dummy::ReleaseDeviceObjects() { C_BaseScene::ReleaseDeviceObjects(); }

gpu::Result C_SceneGame_Dummy::RestoreDeviceObjects() { return C_BaseScene::RestoreDeviceObjects(); }

void C_SceneGame_Dummy::RenderHUD() {}

gpu::Result C_SceneGame_Dummy::Render() {
  gpu::Device* d = g_Device;
  if (!d) return gpu::kOk;
  TypeWindowTexts();
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF6E8FB8u, 1.0f, 0);
  d->BeginScene();
  SetDefaultRenderStates(0);
  if (camera) {
    camera->Draw(0);
    d->SetRenderState(gpu::RenderState::DiffuseMaterialSource, gpu::MaterialSource::Material);
    d->SetRenderState(gpu::RenderState::AmbientMaterialSource, gpu::MaterialSource::Material);
    d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    // The map's light, ambient colour and fog, as its map set left them.
    g_SceneConf.Restore();
    d->SetTexture(0, nullptr);
    // The sky is a small dome round the eye: it must not hide the world behind it.
    if (skyDome) {
      d->SetRenderState(gpu::RenderState::ZWriteEnable, false);
      skyDome->Draw(0);
      d->SetRenderState(gpu::RenderState::ZWriteEnable, true);
    }
    if (map) map->Draw(0);
    for (C_BaseChara* u : allUnits)
      if (u->inUse && u->visible) u->Draw(0);
    if (emitterPool)
      for (int i = 0; i < kEmitterPoolSize; ++i)
        if (emitterPool[i].active) DrawFxEmitter(&emitterPool[i]);
  }
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  SetDefaultRenderStates(1);
  Begin2D(0, 1);
  Draw2DLayers(true);
  RenderHUD();
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  d->EndScene();
  return d->Present();
}
