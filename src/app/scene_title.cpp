#include "app/scene_title.h"

#include <chrono>
#include <thread>

#include "app/device.h"
#include "app/globals.h"
#include "platform/window.h"

namespace {
constexpr int kTitleThumbnailHeight = 240;
constexpr int kSandBoxThumbnailHeight = 200;
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);

// Stand-in until the script settings loader exists: it does its work once per run.
void LoadScriptSettingsStandIn() {}

// Button messages of this frame: bit 0 a left press, bit 3 a right press.
constexpr uint32_t kLeftPressBit = 1u << 0;
constexpr uint32_t kRightPressBit = 1u << 3;

// The frame step the title and the adventure share (the adventure's live volumes and
// script messages join it with the adventure scene).
int SceneFrameStep(C_BaseScene& scene, const PadInput& input) {
  if (scene.checkpointRequest) {
    scene.UpdateCheckpoint();
    scene.checkpointRequest = 0;
  }
  scene.dialogOpen = scene.dialog && scene.dialog->shown ? 1 : 0;
  // Ctrl skips while it is held, and only while the game has the focus.
  const bool active = win::IsActive();
  if (active) {
    scene.skipLock = win::IsKeyHeld(win::kVkControl) ? 1 : 0;
  } else {
    scene.skipLock = 0;
    scene.autoMode = 0;
  }
  // The player's own click, right click or Enter takes back skip and auto.
  if (active && ((g_MouseEvents & (kLeftPressBit | kRightPressBit)) || g_KeyTriggers[kKeyEnter])) {
    scene.skipMode = 0;
    scene.autoMode = 0;
  }
  if (scene.engine && !scene.engine->IsAlreadyRead() && scene.skipOnlyAlready == 1) scene.skipMode = 0;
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
