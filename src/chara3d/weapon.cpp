/*
 * Loads a sword model, poses it from a bone matrix, draws it, and builds a textured vertex strip
 * beside it. AttachToBone has to run before Draw or DrawCollisionSpheres in a frame, because both
 * take the pose from the world matrix it writes. The strip is filled once in Init, and
 * ReleaseTrail gives it back both there and in the destructor.
 */
#include "chara3d/weapon.h"

#include "chara3d/other_chara.h"
#include "core/render_device.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/vertex_formats.h"

namespace {
constexpr const char* kTrailPicture = "weaponLine.bmp";
constexpr int32_t kTrailVertices = 12;
}  // namespace

C_Weapon::~C_Weapon() {
  ReleaseTrail();
  ReleaseModel();
}

// The texture goes back to the factory by picture name; the pointer only records that it was
// acquired. Clearing both pointers makes a second call harmless.
void C_Weapon::ReleaseTrail() {
  if (trailTexture && g_TextureFact) g_TextureFact->Release(kTrailPicture);
  trailTexture = nullptr;
  if (trailBuffer) trailBuffer->Release();
  trailBuffer = nullptr;
  trailCount = 0;
}

void C_Weapon::Reset() { ClearPlacementFields(); }

int32_t C_Weapon::Init() {
  Reset();
  weaponKind = 0;
  propNumber = 0;
  hitSpheres[0] = {{0, 0, -0.2f}, 0.4f, 2};
  hitSpheres[1] = {{0, 0, -0.4f}, 0.4f, 2};
  LoadModel("sword1.x");
  // A second Init makes the trail anew instead of leaking the first.
  ReleaseTrail();
  trailCount = kTrailVertices;
  if (!g_Device || gpu::Failed(g_Device->CreateVertexBuffer(kTrailVertices * sizeof(gpu::NormalColorTexVertex), 0,
                                                            gpu::Pool::Managed, &trailBuffer)))
    return -1;
  void* p = nullptr;
  if (gpu::Failed(trailBuffer->Lock(0, 0, &p, 0)) || !p) return gpu::kFail;
  auto* v = static_cast<gpu::NormalColorTexVertex*>(p);
  for (int row = 0; row < kTrailVertices / 2; ++row) {
    // Six rows, 0.3 apart, run from y 0 to 1.5, so y / 1.5 spreads the texture from 0 to 1.
    const float y = 0.3f * row;
    v[row * 2] = {0, y, 0, 0, 0, 0, 0xFFFFFFFFu, 1, y / 1.5f};
    v[row * 2 + 1] = {0, y, -0.6f, 0, 0, 0, 0xFFFFFFFFu, 0, y / 1.5f};
  }
  if (g_TextureFact)
    if (TexEntry* e = g_TextureFact->Acquire(kTrailPicture, 1)) trailTexture = e->texture;
  trailBuffer->Unlock();
  return 0;
}

void C_Weapon::AttachToBone(const m3d::Mat4& bone) {
  // The leftmost matrix applies first: kind 0 is turned and shifted in the hand's own space before
  // the bone places it.
  world = weaponKind == 0 ? m3d::RotationX(-m3d::kPi / 2) * m3d::Translation(0, 0, 0.05f) * bone : bone;
}

void C_Weapon::Draw(uint8_t cull) {
  if (!visible || !model || !model->mesh || !g_Device) return;
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    g_Device->SetMaterial(model->materials[i]);
    g_Device->SetTexture(0, model->textures[i]);
    model->mesh->DrawSubset(i);
  }
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

void C_Weapon::DrawCollisionSpheres() {
  if (!g_ShowCollisionSpheres || !g_BallProp) return;
  for (const HitSphere& s : hitSpheres) {
    // The ball is scaled by diameter: a radius of 0.4 gives 0.8.
    const float d = 2 * s.radius;
    g_BallProp->world = m3d::Scaling(d, d, d) * m3d::Translation(s.offset) * world;
    g_BallProp->Draw(1);
  }
}
