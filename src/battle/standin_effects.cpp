#include "battle/standin_effects.h"

#include "core/render_device.h"

C_StandInEffects g_StandInEffects;

namespace {

struct Placed {
  int type;
  m3d::Vec3 at;  // world position on the demo map; the trail's is its object's
};

// Inside the ball's loop, where the follow camera looks: a spiral, sparks, a flash ring,
// a flame, smoke, a dark reverse-subtractive cloud and a looping trail effect standing
// still; each is small enough to leave the map and the units in view.
constexpr Placed kPlaced[] = {
    {8, {-1.8f, 0.1f, -1.2f}}, {0, {1.8f, 0.3f, -1.2f}}, {2, {0.0f, 0.6f, -0.2f}}, {1, {-2.4f, 0.2f, 1.4f}},
    {12, {2.4f, 0.2f, 1.4f}},  {6, {0.0f, 0.2f, 1.8f}},  {13, {1.2f, 0.4f, 0.0f}},
};

}  // namespace

C_StandInEffects::~C_StandInEffects() { Stop(); }

void C_StandInEffects::Start() {
  Stop();
  started_ = true;
  for (int i = 0; i < kEffects; ++i) {
    StartFxEmitter(&emitters_[i], kPlaced[i].type);
    PlaceFxEmitter(&emitters_[i], kPlaced[i].at, m3d::Mat4{});
  }
}

void C_StandInEffects::Update() {
  // Started with the scene's first step, not while it is built: the set-up draws from the
  // engine's one random source, and what the scene builds from it (random floors) must not
  // depend on whether effects play.
  if (!started_) Start();
  for (int i = 0; i < kEffects; ++i) {
    C_FxPty& e = emitters_[i];
    if (!e.active) {
      StartFxEmitter(&e, kPlaced[i].type);
      PlaceFxEmitter(&e, kPlaced[i].at, m3d::Mat4{});
    }
    UpdateFxEmitter(&e);
  }
}

void C_StandInEffects::Draw() {
  gpu::Device* d = g_Device;
  if (!started_ || !d) return;
  d->SetRenderState(gpu::RenderState::FogEnable, false);
  d->SetRenderState(gpu::RenderState::Lighting, false);
  d->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  d->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, false);
  for (C_FxPty& e : emitters_)
    if (e.active) DrawFxEmitter(&e);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, true);
  d->SetRenderState(gpu::RenderState::Lighting, true);
}

void C_StandInEffects::Stop() {
  for (C_FxPty& e : emitters_) StopFxEmitter(&e);
  started_ = false;
}
