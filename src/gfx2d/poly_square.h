// C_PolySquare: a textured 1 x 1 quad of six vertices (two triangles) that 3D objects own,
// either lying flat as a ground marker or standing upright as one cell of a sprite sheet.
#pragma once
#include <cstdint>

#include "core/base_object.h"
#include "platform/gpu/device.h"
#include "platform/gpu/vertex_formats.h"

namespace fx {
class Effect;
}
struct PadInput;

// Position, normal, colour, one texture coordinate: 36 bytes.
using QuadVertex = gpu::NormalColorTexVertex;
constexpr uint32_t kQuadVertexFvf = gpu::Fvf::kNormalColorTex;

class C_PolySquare : public C_BaseObject {
 public:
  ~C_PolySquare() override;  // the vertex buffer only; the texture is borrowed
  // The flat quad in the plane y = 0, facing up, white at alpha 240. Builds the buffer on
  // g_Device (managed pool); a failing creation or lock is passed back.
  virtual gpu::Result Init();
  virtual int Update(const PadInput* pad) { return 0; }
  // Fixed-function draw with the world matrix scaling x rotation x translation, which it
  // keeps in world. Nothing while hidden or without a buffer.
  virtual void Draw();
  // The same inside a pass of the light effect the caller has begun: pass 7 with a
  // texture, pass 5 without. The second argument is not used.
  virtual void DrawWithEffect(fx::Effect* effect, int unused = 0);

  // The upright quad in the plane z = 0, facing -z, showing the first cell of an 8 x 4
  // sheet; from now on every draw turns it about y by yaw.
  gpu::Result CreateUpright();
  // Texture coordinates of one cell of the upright quad. Nothing when the lock fails.
  void SetUV(float uMin, float vMin, float uMax, float vMax);
  // Texture coordinates of cell k of a 256 x 256 sheet of 32 x 32 cells, eight to a row.
  static void SheetCell(int k, float* uMin, float* vMin, float* uMax, float* vMax);

  gpu::VertexBuffer* vertexBuffer = nullptr;
  uint8_t visible = 1;
  uint8_t rotateWithY = 0;
  float posX = 0, posY = 0, posZ = 0;
  float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  float yaw = 0;
  gpu::Matrix rotation = gpu::Matrix::Identity();  // rebuilt from yaw while rotateWithY is 1
  gpu::Matrix world = gpu::Matrix::Identity();     // the last matrix drawn with
  gpu::Texture* texture = nullptr;                 // borrowed; null draws untextured

 private:
  gpu::Result Build(const QuadVertex (&vertices)[6]);
  void BuildWorld();
};
