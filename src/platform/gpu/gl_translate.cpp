/*
 * Maps the device's numeric state values to OpenGL enums and supplies two helpers for drawing:
 * vertex counts and the normal matrix. The state functions cast the raw number to its enum and
 * switch on it; a value without a case falls to a default instead of reporting an error. Nothing
 * here calls GL or keeps state, so the functions can be used in any order and without a context.
 */
#include "platform/gpu/gl_translate.h"

#include <cmath>

namespace gpu {

GLenum GlCompare(uint32_t f) {
  switch (static_cast<CompareFunc>(f)) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    // Covers Always as well as unknown values, so an unexpected number lets the test pass.
    default: return GL_ALWAYS;
  }
}

GLenum GlBlend(uint32_t b) {
  switch (static_cast<BlendMode>(b)) {
    case BlendMode::Zero: return GL_ZERO;
    case BlendMode::One: return GL_ONE;
    case BlendMode::SrcColor: return GL_SRC_COLOR;
    case BlendMode::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendMode::SrcAlpha: return GL_SRC_ALPHA;
    case BlendMode::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendMode::DestAlpha: return GL_DST_ALPHA;
    case BlendMode::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendMode::DestColor: return GL_DST_COLOR;
    case BlendMode::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendMode::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    // Reads the colour set with glBlendColor, so the device's blend factor has to be sent there
    // for this mode to work.
    case BlendMode::BlendFactor: return GL_CONSTANT_COLOR;
    case BlendMode::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum GlBlendOp(uint32_t op) {
  switch (static_cast<BlendOperation>(op)) {
    // Subtract is source minus destination and RevSubtract the other way round, as in GL.
    case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOperation::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min: return GL_MIN;
    case BlendOperation::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlStencilOp(uint32_t op) {
  switch (static_cast<StencilOperation>(op)) {
    case StencilOperation::Zero: return GL_ZERO;
    case StencilOperation::Replace: return GL_REPLACE;
    // GL's plain names are the saturating ones: GL_INCR holds 255 at 255 in an 8-bit stencil,
    // while GL_INCR_WRAP takes it to 0.
    case StencilOperation::IncrSat: return GL_INCR;
    case StencilOperation::DecrSat: return GL_DECR;
    case StencilOperation::Invert: return GL_INVERT;
    case StencilOperation::Incr: return GL_INCR_WRAP;
    case StencilOperation::Decr: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum GlAddress(uint32_t a) {
  switch (static_cast<TextureAddress>(a)) {
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

GLenum GlPrimitive(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Lists use separate vertices, strips and fans share them: four triangles take 12 vertices as a
// list and 6 as a strip. Zero primitives must give 0, not the one or two lead-in vertices.
uint32_t VertexCountOf(PrimitiveType t, uint32_t prims) {
  switch (t) {
    case PrimitiveType::PointList: return prims;
    case PrimitiveType::LineList: return prims * 2;
    case PrimitiveType::LineStrip: return prims ? prims + 1 : 0;
    case PrimitiveType::TriangleList: return prims * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return prims ? prims + 2 : 0;
  }
  return 0;
}

// Inverse transpose of the upper 3x3, the matrix that carries normals (row vectors).
void NormalMatrix(const Matrix& m, float out[9]) {
  float a = m(0, 0), b = m(0, 1), c = m(0, 2), d = m(1, 0), e = m(1, 1), f = m(1, 2), g = m(2, 0), h = m(2, 1),
        i = m(2, 2);
  // Cofactors of the first row, reused both for the determinant and as the first row of the
  // result.
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // Keeps the division below from dividing by zero when the matrix is singular, such as one that
  // scales an axis to 0.
  if (std::fabs(det) < 1e-20f) det = 1e-20f;
  float inv = 1.0f / det;
  // Cofactor matrix / det is the inverse transpose.
  float cof[9] = {A, B, C, -(b * i - c * h), a * i - c * g, -(a * h - b * g), b * f - c * e, -(a * f - c * d),
                  a * e - b * d};
  // Example: a scale of 2 along x gives det 2 and diagonal cofactors 1, 2, 2, so the result is
  // 0.5, 1, 1. Normals carried by it aren't unit length in general.
  for (int k = 0; k < 9; ++k) out[k] = cof[k] * inv;
}

}  // namespace gpu
