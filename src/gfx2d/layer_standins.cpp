#include "gfx2d/layer_standins.h"

#include <cstring>

#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "platform/sprite/sprite.h"

namespace {
SceneDrawTrace g_trace;
}

void SetSceneDrawTrace(SceneDrawTrace trace) { g_trace = std::move(trace); }
void TraceSceneDraw(const std::string& step) {
  if (g_trace) g_trace(step);
}

void Begin2DStandIn(int redirect, int yUp) {
  TraceSceneDraw("begin2d " + std::to_string(redirect) + " " + std::to_string(yUp));
  // A begin that keeps the current target needs no hand-over afterwards, so it is the
  // real one already: the windows' text layers are drawn through the 2D view and
  // projection it sets, and without it they land outside the depth range.
  if (yUp) Begin2D(static_cast<uint8_t>(redirect), 1);
}
void End2DTargetStandIn(uint32_t) { TraceSceneDraw("end2d"); }

// The batch is real: the background and the pictures already draw through it.
void BeginSpriteStandIn() {
  TraceSceneDraw("sprite begin");
  if (g_Sprite) g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
}
void EndSpriteStandIn() {
  TraceSceneDraw("sprite end");
  if (g_Sprite) g_Sprite->End();
}
void ClearDepthStandIn() {
  TraceSceneDraw("clear depth");
  if (g_Device) g_Device->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
}
void Set2DRenderStates() {
  TraceSceneDraw("states 2d");
  if (!g_Device) return;
  g_Device->SetRenderState(gpu::RenderState::Lighting, 0u);
  g_Device->SetRenderState(gpu::RenderState::Ambient, 0u);
  g_Device->SetRenderState(gpu::RenderState::FogEnable, 0u);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, 1u);
}
void SetBlendTextureStagesStandIn() { TraceSceneDraw("stages blend"); }
void ResetTextureStagesStandIn() { TraceSceneDraw("stages reset"); }
void DrawWindowBackdropStandIn(SceneWindowStandIn* window) { TraceSceneDraw(window->Name() + " backdrop"); }
void RestoreSceneConfStandIn() { TraceSceneDraw("sceneconf restore"); }

PanelChildrenStandIn::~PanelChildrenStandIn() {
  for (auto* v : {&pln, &btn, &slide, &check})
    for (SceneWindowStandIn* w : *v) delete w;
}

void SceneWindowStandIn::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                                   int32_t arg) {
  C_WindowLayer::SetWindow(kindArg, width, height, x, y, drag, arg);
  // The message window's skip and auto buttons are known by their pictures.
  const char* name = Front()->name;
  toggle = kindArg == kWindowButton && (std::strstr(name, "winBtnSkip.png") || std::strstr(name, "winBtnAuto.png"))
               ? 1
               : 0;
}

void SceneWindowStandIn::Click() {
  if (buttonState == 0) return;
  buttonState = 4;
  if (clickCallback.operation && callbackSuppressed == 0)
    clickCallback.operation(owner, C_BaseCharaLayer::GetEventFile(0), C_BaseCharaLayer::GetEventLabel(0));
  if (!clickCommands.empty()) RunClickCommands();
}

int DialogSetStandIn::HandleInput() {
  clickedButton = -1;
  if (!opened) return 0;
  int result = 0;
  for (int i = 0; i < 2; ++i) {
    SceneWindowStandIn* b = buttons[i];
    if (!b || !b->exists) continue;
    result = b->HandleMouse(0);
    if (result & kMouseReleased) {
      clickedButton = i;
      break;
    }
  }
  if (result != 0) return result;
  HandleMouse(0);
  return 1;
}

void DialogSetStandIn::Show(int32_t fadeMs) {
  C_WindowLayer::Show(fadeMs);
  opened = 1;
  clickedButton = -1;  // a dialog that opens has no answer yet
  if (!exitOpen && !saveOpen && !loadOpen) scriptOpen = 1;
}

void DialogSetStandIn::Hide(int32_t fadeMs) {
  C_WindowLayer::Hide(fadeMs);
  exitOpen = saveOpen = loadOpen = scriptOpen = 0;
}

int MultiWindowSetStandIn::HandleConfigInput() {
  backRequested = 0;
  int result = 0;
  if (children && !children->btn.empty() && children->btn[0]) {
    result = children->btn[0]->HandleMouse(0);
    if (result & kMouseReleased) backRequested = 1;
  }
  return result != 0 ? result : 1;
}
