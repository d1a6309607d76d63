/*
 * Keeps a two-triangle quad in a vertex buffer and draws it with a world matrix made from the
 * object's scale, rotation and position. Init and CreateUpright choose the corners and pass them
 * to Build; until one of them has made a buffer, both draws and SetUV do nothing. The matrix is
 * rebuilt in each draw that goes ahead, so the owner may change the fields at any time between
 * draws.
 */
#include "gfx2d/poly_square.h"

#include <cmath>
#include <cstring>

#include "core/render_device.h"
#include "platform/effect/effect.h"

namespace {

constexpr uint32_t kFlatColour = 0xF0FFFFFF;
constexpr uint32_t kUprightColour = 0xFFFFFFFF;

// The upright quad's corners with the cell given by its texture rectangle.
void UprightVertices(QuadVertex (&v)[6], float uMin, float vMin, float uMax, float vMax) {
  // u runs against x and v against y: for the first sheet cell the corner at x 0.5 gets u 0 and
  // the one at x -0.5 gets u 0.125, while y 0.5 carries vMin.
  const QuadVertex a{0.5f, -0.5f, 0, 0, 0, -1, kUprightColour, uMin, vMax};
  const QuadVertex b{-0.5f, -0.5f, 0, 0, 0, -1, kUprightColour, uMax, vMax};
  const QuadVertex c{-0.5f, 0.5f, 0, 0, 0, -1, kUprightColour, uMax, vMin};
  const QuadVertex d{0.5f, 0.5f, 0, 0, 0, -1, kUprightColour, uMin, vMin};
  v[0] = a;
  v[1] = b;
  v[2] = c;
  v[3] = c;
  v[4] = d;
  v[5] = a;
}

}  // namespace

C_PolySquare::~C_PolySquare() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
}

gpu::Result C_PolySquare::Build(const QuadVertex (&vertices)[6]) {
  // A second build replaces the buffer instead of leaking it.
  if (vertexBuffer) vertexBuffer->Release();
  // Cleared before the device test, so that an early return leaves no pointer to the released
  // buffer.
  vertexBuffer = nullptr;
  if (!g_Device) return gpu::kInvalidCall;
  gpu::Result r = g_Device->CreateVertexBuffer(sizeof vertices, 0, gpu::Pool::Managed, &vertexBuffer);
  if (gpu::Failed(r)) {
    vertexBuffer = nullptr;
    return r;
  }
  void* p = nullptr;
  r = vertexBuffer->Lock(0, 0, &p, 0);
  // A lock that reports success but hands out no memory counts as a failure too.
  if (gpu::Failed(r) || !p) return gpu::Failed(r) ? r : gpu::kFail;
  std::memcpy(p, vertices, sizeof vertices);
  return vertexBuffer->Unlock();
}

gpu::Result C_PolySquare::Init() {
  const QuadVertex v[6] = {
      {0.5f, 0, -0.5f, 0, 1, 0, kFlatColour, 1, 1},  {-0.5f, 0, -0.5f, 0, 1, 0, kFlatColour, 0, 1},
      {-0.5f, 0, 0.5f, 0, 1, 0, kFlatColour, 0, 0},  {-0.5f, 0, 0.5f, 0, 1, 0, kFlatColour, 0, 0},
      {0.5f, 0, 0.5f, 0, 1, 0, kFlatColour, 1, 0},   {0.5f, 0, -0.5f, 0, 1, 0, kFlatColour, 1, 1},
  };
  return Build(v);
}

gpu::Result C_PolySquare::CreateUpright() {
  QuadVertex v[6];
  UprightVertices(v, 0, 0, 0.125f, 0.25f);
  // The flag goes on even when the buffer fails: the owner's yaw still drives the matrix.
  rotateWithY = 1;
  return Build(v);
}

void C_PolySquare::SetUV(float uMin, float vMin, float uMax, float vMax) {
  if (!vertexBuffer) return;
  QuadVertex v[6];
  // All six vertices are rewritten, positions and normals included, so this belongs to a quad made
  // by CreateUpright; a flat one from Init would be stood up.
  UprightVertices(v, uMin, vMin, uMax, vMax);
  void* p = nullptr;
  if (gpu::Failed(vertexBuffer->Lock(0, 0, &p, 0)) || !p) return;
  std::memcpy(p, v, sizeof v);
  vertexBuffer->Unlock();
}

void C_PolySquare::SheetCell(int k, float* uMin, float* vMin, float* uMax, float* vMax) {
  // Cell 10 is column 2 of row 1: u 0.25 to 0.375, v 0.125 to 0.25.
  constexpr float kCell = 32.0f / 256.0f;
  *uMin = static_cast<float>(k % 8) * kCell;
  *vMin = static_cast<float>(k / 8) * kCell;
  *uMax = *uMin + kCell;
  *vMax = *vMin + kCell;
}

void C_PolySquare::BuildWorld() {
  if (rotateWithY) {
    // Left-handed rotation about y (row vectors): +x turns towards -z for a positive yaw.
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Only four entries are set below, so the rest must start as identity. While rotateWithY is 0,
    // rotation is left as the owner set it.
    rotation = gpu::Matrix::Identity();
    rotation(0, 0) = c;
    rotation(0, 2) = -s;
    rotation(2, 0) = s;
    rotation(2, 2) = c;
  }
  gpu::Matrix scale = gpu::Matrix::Identity();
  scale(0, 0) = scaleX;
  scale(1, 1) = scaleY;
  scale(2, 2) = scaleZ;
  gpu::Matrix translate = gpu::Matrix::Identity();
  translate(3, 0) = posX;
  translate(3, 1) = posY;
  translate(3, 2) = posZ;
  // With row vectors the leftmost matrix acts first, so the position is neither scaled nor turned:
  // with scaleX 2, no rotation and posX 10, the corner at x 0.5 lands at 11.
  world = gpu::Multiply(gpu::Multiply(scale, rotation), translate);
}

void C_PolySquare::Draw() {
  if (!visible || !vertexBuffer || !g_Device) return;
  BuildWorld();
  g_Device->SetTransform(gpu::TransformKind::World, world);
  // Set even when null, so a texture left from an earlier draw does not show on an untextured
  // quad.
  g_Device->SetTexture(0, texture);
  g_Device->SetStreamSource(vertexBuffer, 0, sizeof(QuadVertex));
  g_Device->SetVertexFormat(kQuadVertexFvf);
  g_Device->DrawPrimitive(gpu::PrimitiveType::TriangleList, 0, 2);
}

void C_PolySquare::DrawWithEffect(fx::Effect* effect, int) {
  if (!visible || !vertexBuffer || !g_Device || !effect) return;
  BuildWorld();
  effect->SetMatrix("matW[0]", world);
  effect->SetInt("blendNum", 1);
  const gpu::Color4 white{1, 1, 1, 1};
  // Returning here skips EndPass, which must only close a pass that was opened.
  if (gpu::Failed(effect->BeginPass(texture ? 7 : 5))) return;
  effect->SetVector("Diffuse", white);
  effect->SetTexture("DecalTexture", texture);
  // Diffuse and DecalTexture were set with the pass already open, so they have to be committed
  // before the draw.
  effect->CommitChanges();
  g_Device->SetStreamSource(vertexBuffer, 0, sizeof(QuadVertex));
  g_Device->SetVertexFormat(kQuadVertexFvf);
  g_Device->DrawPrimitive(gpu::PrimitiveType::TriangleList, 0, 2);
  effect->EndPass();
}
