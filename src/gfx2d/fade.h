// The one full-screen fade. Scripts fade the screen to a colour and back; the fade layer
// (a white picture tinted with the colour) covers everything else while it is visible.
#pragma once
#include <cstdint>

class C_BaseCharaLayer;

struct FadeState {
  uint32_t colour = 0;  // only red, green and blue are used
  int duration = 0;     // ms
  int remaining = 0;    // ms
  int direction = 0;    // +1 towards the colour (fade out), -1 away from it (fade in), 0 idle
  uint8_t visible = 0;
  uint8_t started = 0;  // remaining has been taken from duration at the first step
};

extern FadeState g_Fade;

void StartFadeOut(int ms, uint32_t colour);
void StartFadeIn(int ms, uint32_t colour);
void FinishFade();
// One step by g_FrameMs; called every frame while the device is usable.
void UpdateFade();
// The alpha the fade layer is drawn with now (0..255); 255 when covered and idle.
int FadeAlpha();

// The fade's picture layer (made by C_GameProg::Init).
extern C_BaseCharaLayer* g_FadeLayer;
// Draws the fade layer over the frame while the fade is visible.
void DrawFadeLayer();
