// Shared 2D drawing state: the screen-size render target that layers can be drawn into
// and then put on the screen in one piece (so a group of layers fades as one picture),
// the 2D view and projections, and the unit quad the layers are drawn with.
#pragma once
#include <cstdint>

#include "gfx2d/texture_fact.h"

extern C_Sprite* g_Shared2DTarget;
extern uint8_t g_Shared2DTargetCreated;
extern gpu::VertexBuffer* g_QuadVertexBuffer;

// Written by Begin2D: the view from (0, 0, -10) to the origin, the y-up projection of the
// screen size (depth 1..30) and the centred y-down one (depth -10..10) that the layout
// convention and C_BaseLayer::DrawQuad use. The view goes on the device with the y-up
// projection only; the y-down space is the screen's own and has no eye offset.
extern gpu::Matrix g_2DView;
extern gpu::Matrix g_2DProjectionYUp;
extern gpu::Matrix g_2DProjectionYDown;

// Creates the target at the screen size when it does not exist; Begin2D calls it for the
// first draw into the target, so a game that never draws into it never pays for it.
void Create2DTarget();
// After a device reset (render targets do not survive one): makes the target again when
// it had been made before. False when it was wanted and could not be made.
bool Restore2DTarget();
// Releases it (before a reset and at scene changes)...
void Release2DTarget();
// ...and the same at the end of the run.
void Release2DTargetOnExit();

// Sets up 2D drawing. keepTarget 0: drawing goes into the shared target, which is cleared
// (colour 0, depth 1); the device's own target and depth surface are kept for
// End2DTarget. yUp selects the projection put on the device. Blending is source alpha
// over inverse source alpha.
void Begin2D(uint8_t yUp, uint8_t keepTarget);
// Puts the saved target and depth surface back and draws the shared target over the
// whole screen tinted with colour (ARGB). Without a Begin2D that redirected, only the
// draw happens.
void End2DTarget(uint32_t colour);

// The unit quad: four vertices drawn as a strip, made once.
void CreateQuadVertexBuffer();
void ReleaseQuadVertexBuffer();
