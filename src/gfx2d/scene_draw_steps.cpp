/*
 * Runs the shared 2D steps of a frame on the global device and sprite batch. Each step is traced
 * before the null test of what it acts on, so the recorded order is the same without a device or a
 * sprite batch.
 */
#include "gfx2d/scene_draw_steps.h"

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"
#include "platform/sprite/sprite.h"

namespace {
SceneDrawTrace g_trace;
}

void SetSceneDrawTrace(SceneDrawTrace trace) { g_trace = std::move(trace); }
void TraceSceneDraw(const std::string& step) {
  // Calling an empty std::function throws, so tracing is switched off by installing an empty one.
  if (g_trace) g_trace(step);
}

void DrawStepBegin2D(uint8_t yUp, uint8_t keepTarget) {
  // to_string takes the uint8_t flags as integers, so they appear as digits and not as characters.
  TraceSceneDraw("begin2d " + std::to_string(yUp) + " " + std::to_string(keepTarget));
  Begin2D(yUp, keepTarget);
}

void DrawStepEnd2DTarget(uint32_t colour) {
  TraceSceneDraw("end2d");
  End2DTarget(colour);
}

void DrawStepBeginSprite() {
  TraceSceneDraw("sprite begin");
  if (g_Sprite) g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
}

void DrawStepEndSprite() {
  TraceSceneDraw("sprite end");
  if (g_Sprite) g_Sprite->End();
}

void DrawStepClearDepth() {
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
