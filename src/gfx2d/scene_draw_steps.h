// The 2D steps of a scene's frame that are not a layer's own draw: the shared 2D target
// and its hand-over to the screen, the shared sprite batch, the depth clear and the 2D
// render states. Each reports itself to the draw trace before it runs, so tests can read
// the scene's fixed draw order from the same calls that draw it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Receives one line per draw step ("MES 0 draw", "begin2d 0 1", ...); empty: nothing is
// reported. Tests install it to record the order.
using SceneDrawTrace = std::function<void(const std::string& step)>;
void SetSceneDrawTrace(SceneDrawTrace trace);
void TraceSceneDraw(const std::string& step);

// Begin2D ("begin2d yUp keepTarget"): keepTarget 0 draws into the shared 2D target.
void DrawStepBegin2D(uint8_t yUp, uint8_t keepTarget);
// End2DTarget ("end2d"): the shared target onto the screen, tinted with colour.
void DrawStepEnd2DTarget(uint32_t colour);
// The shared sprite batch with alpha blending ("sprite begin", "sprite end").
void DrawStepBeginSprite();
void DrawStepEndSprite();
// The depth buffer to far ("clear depth"), so what follows lies over what went before.
void DrawStepClearDepth();
// The 2D states of the layer draw ("states 2d"): lighting, ambient and fog off, alpha
// blending on.
void Set2DRenderStates();
