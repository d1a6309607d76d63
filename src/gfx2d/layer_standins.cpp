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
void RestoreSceneConfStandIn() { TraceSceneDraw("sceneconf restore"); }

