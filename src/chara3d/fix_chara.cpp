/*
 * Takes static meshes from the shared model cache and draws them subset by subset in the shadow
 * depth, shadowed and lit passes. LoadModel or LoadPropModel fills the model pointer, and
 * ReleaseModel clears it together with the bounds. The draws do nothing without a visible object,
 * a loaded mesh, a device and an effect. They read the world matrix as it stands, so it has to be
 * set before them.
 */
#include "chara3d/fix_chara.h"

#include <cstring>

#include "core/render_device.h"

namespace {

// Fog belongs to the map's passes; a mesh pass draws without it.
struct FogOff {
  FogOff() {
    if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, false);
  }
  // Fog is switched on here even if it was off before the guard was made.
  ~FogOff() {
    if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, true);
  }
};

bool Drawable(const C_FixChara& o) { return o.visible && o.model && o.model->mesh && g_Device; }

void SetWorld(fx::Effect* effect, const m3d::Mat4& world) {
  const gpu::Matrix w = ToGpuMatrix(world);
  effect->SetMatrixArray("matW", &w, 1);
  effect->SetInt("blendNum", 1);
}

}  // namespace

void C_FixChara::SetModelName(const char* name) {
  std::strncpy(modelName, name ? name : "", sizeof modelName - 1);
  modelName[sizeof modelName - 1] = 0;
}

// The new name is copied before the release because name may point into modelName itself, and
// because ReleaseModel still needs the old name there to give the old mesh back.
int32_t C_FixChara::LoadModel(const char* name) {
  char cut[sizeof modelName];
  std::strncpy(cut, name ? name : "", sizeof cut - 1);
  cut[sizeof cut - 1] = 0;
  ReleaseModel();
  std::memcpy(modelName, cut, sizeof modelName);
  if (!g_AnimeCharaFactory) return 0;
  g_AnimeCharaFactory->LoadMesh(modelName, &model);
  // Set even when no model came back, so the next release still hands this name to the factory.
  heldByName_ = true;
  if (model) {
    // These point into the cache's record, so they hold only as long as the model does;
    // ReleaseModel nulls them with it.
    boundsCentre = &model->sphereCentre;
    boundsRadius = &model->sphereRadius;
    boxMin = &model->boxMin;
    boxMax = &model->boxMax;
  }
  return 0;
}

int32_t C_FixChara::LoadPropModel(int32_t number) {
  propNumber = number;
  ReleaseModel();
  // heldByName_ stays false, so a later release only forgets this pointer and gives nothing back.
  if (g_AnimeCharaFactory) g_AnimeCharaFactory->GetPropMesh(number, &model);
  return 0;
}

int32_t C_FixChara::ReleaseModel() {
  if (heldByName_ && g_AnimeCharaFactory) g_AnimeCharaFactory->ReleaseMesh(modelName, &model);
  heldByName_ = false;
  model = nullptr;
  boundsCentre = nullptr;
  boundsRadius = nullptr;
  boxMin = boxMax = nullptr;
  return 0;
}

void C_FixChara::ClearPlacementFields() {
  inUse = 0;
  visible = 1;
  position = {};
  speed = maxSpeed = acceleration = 0;
  rotation = rotationSpeed = maxAngleSpeed = {};
  angleAcceleration = 0;
  rotationMatrix = world = m3d::Mat4{};
}

// There is no screen test here, unlike in the other two draws: an object out of view can still
// cast a shadow into it.
void C_FixChara::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (!Drawable(*this) || !effect) return;
  FogOff fog;
  effect->BeginPass(4);
  SetWorld(effect, world);
  effect->CommitChanges();
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    g_Device->SetMaterial(model->materials[i]);
    g_Device->SetTexture(0, model->textures[i]);
    model->mesh->DrawSubset(i);
  }
  effect->EndPass();
}

void C_FixChara::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  if (!Drawable(*this) || !effect) return;
  // Refreshes onScreen, which the next line tests; this pass has no cull flag to turn the test
  // off.
  UpdateScreenPos();
  if (!onScreen) return;
  FogOff fog;
  SetWorld(effect, world);
  effect->SetMatrix("matTexSpace", ToGpuMatrix(params.textureSpace));
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    gpu::Texture* tex = model->textures[i];
    effect->BeginPass(tex ? 3 : 5);
    if (!tex) effect->SetVector("Diffuse", model->materials[i].diffuse);
    effect->SetTexture("DecalTexture", tex);
    effect->CommitChanges();
    model->mesh->DrawSubset(i);
    effect->EndPass();
  }
}

void C_FixChara::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  if (!Drawable(*this) || !effect) return;
  if (cull) {
    UpdateScreenPos();
    if (!onScreen) return;
  }
  FogOff fog;
  SetWorld(effect, world);
  // The dimming to 0.3 reaches textured subsets only; the others pass their material's diffuse
  // colour.
  const gpu::Color4 lit = g_DimWorld ? gpu::Color4{0.3f, 0.3f, 0.3f, 1} : gpu::Color4{1, 1, 1, 1};
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    gpu::Texture* tex = model->textures[i];
    effect->BeginPass(tex ? 2 : 4);
    effect->SetVector("Diffuse", tex ? lit : model->materials[i].diffuse);
    effect->SetTexture("DecalTexture", tex);
    effect->CommitChanges();
    model->mesh->DrawSubset(i);
    effect->EndPass();
  }
}

void SetWorldScalePos(const m3d::Vec3& scale, const m3d::Vec3& position, C_FixChara* object) {
  // Scaling comes first so that the position is not scaled: with scale 2 and position x 10, a
  // vertex at x 1 lands at 12, not 22. The whole matrix is replaced, so an earlier rotation is
  // lost.
  if (object) object->world = m3d::Scaling(scale) * m3d::Translation(position);
}
