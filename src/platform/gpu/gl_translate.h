// Translations from the device's state values to OpenGL's, and small helpers of the
// OpenGL device.
#pragma once
#include <epoxy/gl.h>

#include "platform/gpu/device.h"

namespace gpu {

GLenum GlCompare(uint32_t f);
GLenum GlBlend(uint32_t b);
GLenum GlBlendOp(uint32_t op);
GLenum GlStencilOp(uint32_t op);
GLenum GlAddress(uint32_t a);
GLenum GlPrimitive(PrimitiveType t);
// Vertices a draw of that many primitives reads.
uint32_t VertexCountOf(PrimitiveType t, uint32_t prims);
// Inverse transpose of the upper 3x3 (the matrix that carries normals), row-major.
void NormalMatrix(const Matrix& m, float out[9]);

}  // namespace gpu
