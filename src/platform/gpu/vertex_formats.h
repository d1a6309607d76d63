// The vertex layouts the engine draws with. Sizes and field order matter: screen
// quads are built as arrays of these and handed to the device as raw memory.
#pragma once
#include <cstdint>

namespace gpu {

// Pre-transformed: x, y in back-buffer pixels, z depth 0..1, rhw = 1/w; colour as
// 0xAARRGGBB; one texture coordinate. 28 bytes.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// Model space position, normal, one texture coordinate. 32 bytes.
struct NormalTexVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(NormalTexVertex) == 32);

// Model space position, colour 0xAARRGGBB, one texture coordinate. 24 bytes.
struct ColorTexVertex {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(ColorTexVertex) == 24);

// Model space position, normal, colour 0xAARRGGBB, one texture coordinate. 36 bytes.
struct NormalColorTexVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(NormalColorTexVertex) == 36);

}  // namespace gpu
