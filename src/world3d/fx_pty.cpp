/*
 * Runs a particle effect from start to finish and draws it. Starting an emitter clears the last
 * run, takes the atlas and lets the type table fill in particles, blend mode and quad; the emitter
 * then waits until it is made active. Updates pass control to the type table, which moves
 * particles through their states and writes their world matrices, and the draws read only those
 * results. One quad is shared by all particles and recoloured before each draw call.
 */
#include "world3d/fx_pty.h"

#include "chara3d/base_chara.h"
#include "chara3d/my_hierarchy.h"
#include "core/render_device.h"
#include "gfx2d/texture_fact.h"

namespace {

// No type has more than 128 particles; the gather buffer of a draw holds this many.
constexpr int kDrawGatherLimit = 255;

// The pointer doubles as the record that a reference is held, so clearing it makes a second
// release do nothing. Stop, restart, the natural end and the destructor can therefore each call
// this.
void ReleaseAtlas(C_FxPty* e) {
  if (!e->atlasTexture) return;
  if (g_TextureFact) g_TextureFact->Release(kFxAtlasName);
  e->atlasTexture = nullptr;
}

// For example 0.5 gives 127.5, which truncates to 127.
uint32_t PackChannel(float value) {
  // Through a signed integer and held to the byte: a value just below zero must give 0,
  // not the 0xFF its wrapped low bits would.
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also NaN
  if (scaled >= 255.0f) return 255;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

// A unit quad centred on the origin, showing the whole texture. The type set-up replaces size and
// cell, so these values last only for a type outside the table.
void ResetQuad(C_FxPty* e) {
  const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
  const float x[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, y[4] = {0.5f, 0.5f, -0.5f, -0.5f};
  for (int i = 0; i < 4; ++i) e->quad[i] = {x[i], y[i], 0.0f, 0xFFFFFFFFu, u[i], v[i]};
}

// Indices of the alive particles, in order.
int GatherAlive(const C_FxPty* e, int* out) {
  int n = 0;
  // The bound on n keeps the writes inside the caller's array of kDrawGatherLimit entries.
  for (size_t i = 0; i < e->particles.size() && n < kDrawGatherLimit; ++i)
    if (e->particles[i].state == kFxAlive) out[n++] = static_cast<int>(i);
  return n;
}

// Only reverse subtract sets the blend operation. The other modes count on add being in force,
// which is why both draws restore it at their end.
void SetBlend(int32_t mode) {
  using gpu::RenderState;
  g_Device->SetRenderState(RenderState::AlphaBlendEnable, true);
  switch (mode) {
    case kFxBlendAlpha:
      g_Device->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
      g_Device->SetRenderState(RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
      break;
    case kFxBlendAdditive:
      g_Device->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
      g_Device->SetRenderState(RenderState::DestBlend, gpu::BlendMode::One);
      break;
    case kFxBlendReverseSubtract:
      g_Device->SetRenderState(RenderState::BlendOp, gpu::BlendOperation::RevSubtract);
      g_Device->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
      g_Device->SetRenderState(RenderState::DestBlend, gpu::BlendMode::One);
      break;
    default:
      break;
  }
}

void PatchQuadColour(C_FxPty* e, const FxParticle& p) {
  const uint32_t c = PackFxColour(p.colour);
  for (gpu::ColorTexVertex& v : e->quad) v.diffuse = c;
}

}  // namespace

C_FxPty::C_FxPty() = default;

C_FxPty::~C_FxPty() {
  particles.clear();
  particles.shrink_to_fit();
  ReleaseAtlas(this);
  active = 0;
}

void InitFxTransform(FxParticle* p) {
  p->visible = 0;
  p->life = 0;
  p->position = {};
  p->direction = {};
  p->angle = p->angularSpeed = p->riseSpeed = 0;
  p->scale = {1, 1, 1};
  p->roll = 0;
  p->speed = p->startSpeed = 0;
  p->colour = {1, 1, 1, 1};
  p->world = m3d::Mat4{};
}

// For example r 0.4, g 0.1, b 0.8, a 0.95 become 102, 25, 204 and 242, packed as 0xF26619CC.
uint32_t PackFxColour(const gpu::Color4& c) {
  return PackChannel(c.a) << 24 | PackChannel(c.r) << 16 | PackChannel(c.g) << 8 | PackChannel(c.b);
}

int32_t StartFxEmitter(C_FxPty* e, int32_t type) {
  ResetQuad(e);
  // A zero size makes SetFxAtlasCell look the atlas up afresh during this start.
  e->atlasWidth = e->atlasHeight = 0;
  e->finishing = 0;
  e->particles.clear();
  e->effectType = type;
  // An owner that restarts a busy emitter without stopping it would otherwise leave the
  // first reference behind, and the atlas could never be freed.
  ReleaseAtlas(e);
  if (g_TextureFact) {
    TexEntry* entry = g_TextureFact->Acquire(kFxAtlasName, 1);
    e->atlasTexture = entry ? entry->texture : nullptr;
  }
  // Reads effectType and overwrites the quad, so it has to follow the reset and the assignments
  // above.
  SetUpFxType(e);
  return 0;
}

// Call it after StartFxEmitter, whose set-up clears the active flag for every type in the table.
int32_t PlaceFxEmitter(C_FxPty* e, const m3d::Vec3& position, const m3d::Mat4& orientation) {
  e->active = 1;
  e->position = position;
  e->spawnOrientation = orientation;
  return 0;
}

int32_t UpdateFxEmitter(C_FxPty* e) {
  if (!e->active) return 0;
  // Only births read the emitter's position, so particles already born stay on their own course
  // when the unit moves.
  if (e->attachedUnit) e->position = e->attachedUnit->position;
  StepFxType(e);
  // Once nothing waits, lives or dies any more the effect is over: the atlas goes back
  // and the emitter is free for the next effect. An emitter without particles (a type
  // the table does not know) ends at its first step, so it cannot hold a pool slot.
  for (const FxParticle& p : e->particles)
    if (p.state != kFxFinished) return 0;
  ReleaseAtlas(e);
  e->active = 0;
  return 0;
}

void DrawFxEmitter(C_FxPty* e) {
  if (!g_Device) return;
  int alive[kDrawGatherLimit];
  const int n = GatherAlive(e, alive);
  SetBlend(e->blendMode);
  g_Device->SetVertexFormat(gpu::Fvf::kColorTex);
  g_Device->SetTexture(0, e->atlasTexture);
  for (int k = 0; k < n; ++k) {
    const FxParticle& p = e->particles[alive[k]];
    if (!p.visible) continue;
    g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(p.world));
    // The colour travels in the vertices, so the shared quad must be patched before each draw call
    // and keeps the last particle's colour afterwards.
    PatchQuadColour(e, p);
    g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, e->quad, sizeof(gpu::ColorTexVertex));
  }
  g_Device->SetRenderState(gpu::RenderState::BlendOp, gpu::BlendOperation::Add);
}

void DrawFxEmitterWithEffect(C_FxPty* e, fx::Effect* effect) {
  if (!g_Device || !effect) return;
  int alive[kDrawGatherLimit];
  const int n = GatherAlive(e, alive);
  SetBlend(e->blendMode);
  effect->SetTexture("DecalTexture", e->atlasTexture);
  g_Device->SetVertexFormat(gpu::Fvf::kColorTex);
  const gpu::Color4 white{1, 1, 1, 1};
  for (int k = 0; k < n; ++k) {
    const FxParticle& p = e->particles[alive[k]];
    if (!p.visible) continue;
    PatchQuadColour(e, p);
    const gpu::Matrix w = ToGpuMatrix(p.world);
    effect->SetMatrixArray("matW", &w, 1);
    effect->SetInt("blendNum", 1);
    // White here, because the particle's own colour is already in the vertices.
    effect->SetVector("Diffuse", white);
    // The caller's pass is already begun, so the parameters set above must be committed before the
    // draw call.
    effect->CommitChanges();
    g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, e->quad, sizeof(gpu::ColorTexVertex));
  }
  g_Device->SetRenderState(gpu::RenderState::BlendOp, gpu::BlendOperation::Add);
}

// The draws go by particle state, not by the active flag.
void StopFxEmitter(C_FxPty* e) {
  ReleaseAtlas(e);
  e->active = 0;
}

// Read when a looping particle is dying: it then finishes instead of being reborn. Particles still
// waiting are born and live out their life first. The next start clears the flag.
void SetFxEmitterFinishing(C_FxPty* e) { e->finishing = 1; }

// The pivot is the share of the height below the particle's position, the point it scales and
// rolls about. Width 5, height 12 and pivot 0.1 give x from -2.5 to 2.5, top 10.8 and bottom -1.2.
void SetFxQuadSize(C_FxPty* e, float width, float height, float pivot) {
  const float left = -width / 2, right = width / 2;
  const float top = height * (1 - pivot), bottom = -height * pivot;
  e->quad[0].x = left, e->quad[0].y = top;
  e->quad[1].x = right, e->quad[1].y = top;
  e->quad[2].x = left, e->quad[2].y = bottom;
  e->quad[3].x = right, e->quad[3].y = bottom;
  for (gpu::ColorTexVertex& v : e->quad) v.z = 0;
}

void SetFxAtlasCell(C_FxPty* e, float x, float y, float w, float h) {
  if (e->atlasWidth <= 0 || e->atlasHeight <= 0) {
    TexSizeInfo info;
    if (g_TextureFact) g_TextureFact->GetInfo(kFxAtlasName, &info);
    e->atlasWidth = info.imageWidth;
    e->atlasHeight = info.imageHeight;
  }
  // In an atlas of 512 by 256, the cell at 224, 192 sized 32 by 32 gives u from 0.4375 to 0.5 and
  // v from 0.75 to 0.875.
  const float u0 = x / e->atlasWidth, u1 = (x + w) / e->atlasWidth;
  const float v0 = y / e->atlasHeight, v1 = (y + h) / e->atlasHeight;
  e->quad[0].u = u0, e->quad[0].v = v0;
  e->quad[1].u = u1, e->quad[1].v = v0;
  e->quad[2].u = u0, e->quad[2].v = v1;
  e->quad[3].u = u1, e->quad[3].v = v1;
}
