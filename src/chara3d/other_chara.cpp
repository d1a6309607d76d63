/*
 * Sets up a prop of a given kind, loads its model and draws it alpha blended. InitKind clears the
 * old placement and model, so SetPlacement belongs after it; the world matrix that builds is what
 * both draw methods use. Sizes can also be taken from the model's box corners, when there are any.
 */
#include "chara3d/other_chara.h"

#include <cmath>
#include <cstring>

#include "core/render_device.h"

C_OtherChara* g_BallProp = nullptr;

C_OtherChara::C_OtherChara() {
  speed = maxSpeed = acceleration = 0;
  model = nullptr;
}

C_OtherChara::~C_OtherChara() { ReleaseModel(); }

int32_t C_OtherChara::ClearPlacement() {
  ClearPlacementFields();
  ReleaseModel();
  model = nullptr;
  return 0;
}

int32_t C_OtherChara::InitKind(int32_t kind, int32_t) {
  ClearPlacement();
  propKind = kind;
  propNumber = kind;
  if (kind == 1) {
    SetModelName("ball.x");
    hitSpheres[0] = {{0, 0, 0.2f}, 0.2f, 2};
    hitSpheres[1] = {{0, 0, 0.4f}, 0.2f, 2};
  } else if (kind == 2) {
    SetModelName("backGround.x");
    propNumber = 2;
  }
  char name[sizeof modelName];
  // LoadModel gets a copy, so its argument stays intact even if modelName is rewritten meanwhile.
  std::memcpy(name, modelName, sizeof name);
  LoadModel(name);
  return 0;
}

void C_OtherChara::SetPlacement(const m3d::Vec3& s, const m3d::Vec3& p, float yaw) {
  position = p;
  scale = s;
  rotation.y = yaw;
  // Scaling comes first and moving last, so the prop grows and turns about its own origin.
  world = m3d::Scaling(s) * m3d::RotationY(yaw) * m3d::Translation(p);
}

void C_OtherChara::SetScaleFromSize(float x, float y, float z) {
  if (!boxMin || !boxMax) return;
  const float size[3] = {x, y, z};
  const float extent[3] = {boxMax->x - boxMin->x, boxMax->y - boxMin->y, boxMax->z - boxMin->z};
  float out[3];
  // A negative size or a flat axis keeps scale 1, avoiding a division by zero. Size 3 over extent
  // 2 gives 1.5. The world matrix is not rebuilt here.
  for (int i = 0; i < 3; ++i) out[i] = size[i] < 0 || extent[i] == 0 ? 1.0f : size[i] / extent[i];
  scale = {out[0], out[1], out[2]};
}

void C_OtherChara::SetFootprint(float width, float depth) {
  const bool box = boxMin && boxMax;
  // A negative width asks for the box's extent, or 0 without a box; a width of 0 is kept.
  footprintWidth = width >= 0 ? width : box ? std::fabs(boxMax->x - boxMin->x) : 0;
  footprintDepth = depth >= 0 ? depth : box ? std::fabs(boxMax->z - boxMin->z) : 0;
}

void C_OtherChara::DrawSubsets(bool dim) {
  // The model is not tested here, so callers must do so first.
  DrawMeshRecordSubsets(*model, dim);
}

void C_OtherChara::Draw(uint8_t cull) {
  if (!visible) return;
  if (cull) UpdateScreenPos();  // drawn whether on screen or not
  if (!model || !model->mesh || !g_Device) return;
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  g_Device->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  g_Device->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
  DrawSubsets(g_DimWorld == 1);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

void C_OtherChara::DrawFaded(uint32_t factor) {
  if (!visible || !model || !model->mesh || !g_Device) return;
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  g_Device->SetRenderState(gpu::RenderState::BlendFactor, factor);
  // The given factor weighs the prop's colour in place of its alpha, while the background is still
  // weighed by inverse alpha.
  g_Device->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::BlendFactor);
  g_Device->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
  DrawSubsets(false);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}
