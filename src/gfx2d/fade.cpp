/*
 * Covers the design area with one coloured layer whose alpha follows a timed ramp kept in g_Fade.
 * A start call arms the ramp, UpdateFade counts it down by the frame time, and DrawFadeLayer draws
 * the result. Direction 0 means no ramp runs; visible is separate, so a finished fade-out keeps
 * covering the picture.
 */
#include "gfx2d/fade.h"

#include "core/globals.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/sprite.h"

FadeState g_Fade;
C_BaseCharaLayer* g_FadeLayer = nullptr;

void StartFadeOut(int ms, uint32_t colour) {
  g_Fade.colour = colour;
  g_Fade.duration = g_Fade.remaining = ms;
  g_Fade.visible = 1;
  g_Fade.started = 0;
  g_Fade.direction = 1;
}

void StartFadeIn(int ms, uint32_t colour) {
  StartFadeOut(ms, colour);
  // Must follow StartFadeOut, which sets the direction to 1.
  g_Fade.direction = -1;
}

void FinishFade() {
  if (g_Fade.direction == 0) return;
  g_Fade.started = 1;
  g_Fade.remaining = 0;
  if (g_Fade.direction < 0) g_Fade.visible = 0;
  g_Fade.direction = 0;
}

void UpdateFade() {
  if (g_Fade.direction == 0) return;
  int r = g_Fade.remaining;
  if (!g_Fade.started) {
    // The time a fade was requested in does not count; it starts at its first step.
    r = g_Fade.duration;
    g_Fade.started = 1;
  }
  g_Fade.remaining = r - g_FrameMs;
  if (g_Fade.remaining <= 0) {
    if (g_Fade.direction < 0) g_Fade.visible = 0;
    g_Fade.direction = 0;
  }
}

int FadeAlpha() {
  // Idle means fully opaque, which holds a finished fade-out; the duration test also prevents a
  // division by zero.
  if (g_Fade.direction == 0 || g_Fade.duration <= 0) return 255;
  float d = static_cast<float>(g_Fade.duration);
  float r = static_cast<float>(g_Fade.remaining);
  // With 250 of 1000 ms left, a fade-in gives 63 and a fade-out 191.
  if (g_Fade.direction < 0) return static_cast<int>(r / d * 255.0f);
  return static_cast<int>((d - r) / d * 255.0f);
}

void DrawFadeLayer() {
  if (!g_Fade.visible || !g_FadeLayer) return;
  const int alpha = FadeAlpha();
  LayerPage* page = g_FadeLayer->Front();
  page->colour = (g_Fade.colour & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
  if (alpha < 1 || !g_Sprite || page->width <= 0 || page->height <= 0) return;
  page->scaleX = static_cast<float>(g_DesignWidth) / page->width * g_LayoutScale;
  page->scaleY = static_cast<float>(g_DesignHeight) / page->height * g_LayoutScale;
  page->x = page->y = 0;
  g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  g_FadeLayer->DrawPages(0);
  g_Sprite->End();
}
