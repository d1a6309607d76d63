#include "app/scene_title.h"

#include <chrono>
#include <thread>

#include "app/device.h"

namespace {
constexpr int kTitleThumbnailHeight = 240;
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);
}  // namespace

gpu::Result C_SceneTitle::Render() {
  if (!g_Device) return gpu::kOk;
  // Whatever ran before (a movie, a panel's own states) leaves the 2D states behind it.
  SetRenderStates();
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  g_Device->BeginScene();
  Draw2DLayers();
  // The fade covers everything: nothing drawn before may hide it through the depth test.
  g_Device->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  g_Device->EndScene();
  if (thumbnailRequested) {
    CaptureBackBufferThumbnail(nullptr, kTitleThumbnailHeight);
    thumbnailRequested = 0;
  }
  return g_Device->Present();
}

void C_SceneGameStandIn::Init() {
  SetRenderStates();
  std::this_thread::sleep_for(kStandInBattleBuildTime);
}

void C_SceneGameStandIn::SetRenderStates() { SetDefaultRenderStates(0); }

void C_SceneViewerStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
