// Shared 2D drawing state: the screen-size render target that layers can be drawn into
// and then put on the screen in one piece, and the unit quad the layers are drawn with.
#pragma once
#include <cstdint>

#include "gfx2d/texture_fact.h"

extern C_Sprite* g_Shared2DTarget;
extern uint8_t g_Shared2DTargetCreated;
extern gpu::VertexBuffer* g_QuadVertexBuffer;

// Creates the target at the screen size when it does not exist (start-up and after each
// device reset, since render targets do not survive one).
void Create2DTarget();
// Releases it (before a reset and at scene changes)...
void Release2DTarget();
// ...and the same at the end of the run.
void Release2DTargetOnExit();

// The unit quad: four vertices drawn as a strip, made once.
void CreateQuadVertexBuffer();
void ReleaseQuadVertexBuffer();
