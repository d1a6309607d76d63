#include "app/scene_title.h"

#include <chrono>
#include <thread>

#include "app/device.h"
#include "app/globals.h"

namespace {
constexpr int kTitleThumbnailHeight = 240;
constexpr int kSandBoxThumbnailHeight = 200;
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);

// Stand-in until the script settings loader exists: it does its work once per run.
void LoadScriptSettingsStandIn() {}

// The common frame step of the 2D scenes, without the adventure's own parts.
int SceneFrameStep(C_BaseScene& scene, const PadInput& input) {
  scene.UpdateUI(input);
  int next = -1;
  if (scene.requestedNextScene != -1) {
    next = scene.requestedNextScene;
    scene.requestedNextScene = -1;
  }
  scene.prevInput = input;
  return next;
}

gpu::Result Scene2DFrame(C_BaseScene& scene, int thumbnailHeight) {
  if (!g_Device) return gpu::kOk;
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  g_Device->BeginScene();
  scene.Draw2DLayers();
  // The fade covers everything: nothing drawn before may hide it through the depth test.
  g_Device->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  BeginSpriteStandIn();
  if (scene.dialog) scene.dialog->DrawPages(0.5f);
  EndSpriteStandIn();
  g_Device->EndScene();
  if (scene.thumbnailRequested) {
    CaptureBackBufferThumbnail(scene.backBuffer, thumbnailHeight);
    scene.thumbnailRequested = 0;
  }
  return g_Device->Present();
}

}  // namespace

// ---- title ----

void C_SceneTitle::SetRenderStates() { SetDefaultRenderStates(1); }

void C_SceneTitle::Init() {
  SetRenderStates();
  LoadScriptSettingsStandIn();
  if (engine) {
    // The first title of a run starts the game; a later return to it is the debug menu.
    engine->StartEvent(g_ScriptSettingsLoaded ? "debugMenu.evt" : "0first.evt", "", this);
    engine->Update();
  }
  C_BaseScene::Init();
}

void C_SceneTitle::Finish() {
  if (engine) engine->ResetScript();
}

int C_SceneTitle::Update(const PadInput& input) {
  if (MoviePlayingStandIn()) return -1;
  return SceneFrameStep(*this, input);
}

gpu::Result C_SceneTitle::Render() {
  // Whatever ran before (a movie, a panel's own states) leaves the 2D states behind it.
  SetRenderStates();
  return Scene2DFrame(*this, kTitleThumbnailHeight);
}

// ---- adventure ----

void C_SceneSandBoxStandIn::SetRenderStates() { SetDefaultRenderStates(1); }

void C_SceneSandBoxStandIn::Init() {
  SetRenderStates();
  LoadScriptSettingsStandIn();
  if (engine) {
    engine->StartEvent("2dfirst.evt", "", this);
    engine->Update();
  }
  C_BaseScene::Init();
}

void C_SceneSandBoxStandIn::Finish() {
  if (engine) engine->ResetScript();
}

int C_SceneSandBoxStandIn::Update(const PadInput& input) {
  if (MoviePlayingStandIn()) return -1;
  return SceneFrameStep(*this, input);
}

gpu::Result C_SceneSandBoxStandIn::Render() { return Scene2DFrame(*this, kSandBoxThumbnailHeight); }

// ---- battle and viewer ----

void C_SceneGameStandIn::Init() {
  SetRenderStates();
  std::this_thread::sleep_for(kStandInBattleBuildTime);
}

void C_SceneGameStandIn::SetRenderStates() { SetDefaultRenderStates(0); }

void C_SceneViewerStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
