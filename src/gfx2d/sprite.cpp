#include "gfx2d/sprite.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/texture_fact.h"

C_SpriteFact* g_SpriteFact = nullptr;

// ---- C_SpriteFact ----

namespace {
int g_spriteGuard = 0;  // counts the factory and its sprite: one of each per process
}

C_SpriteFact::C_SpriteFact() {
  if (++g_spriteGuard > 1) std::abort();
}

C_SpriteFact::~C_SpriteFact() {
  delete g_Sprite;
  g_Sprite = nullptr;
  // The factory is gone with its sprite, so the next run of the application object (the
  // tests start several in one process) may make them again.
  g_spriteGuard = 0;
}

void C_SpriteFact::CreateSprite(gpu::Device* device) {
  if (++g_spriteGuard > 2 || !device) std::abort();
  g_Sprite = new gpu::Sprite(device);
}

// ---- C_Sprite ----

C_Sprite::~C_Sprite() { ReleaseHeld(); }

void C_Sprite::ReleaseHeld() {
  if (name[0] && g_TextureFact) g_TextureFact->Release(name);
  std::memset(name, 0, sizeof name);
  if (depthSurface) {
    if (texture) texture->Release();
    depthSurface->Release();
  }
  texture = nullptr;
  depthSurface = nullptr;
}

void C_Sprite::SetTexture(const char* file) {
  // A second picture on one sprite would otherwise keep the first one's reference forever.
  ReleaseHeld();
  const size_t length = file ? std::strlen(file) : 0;
  // A longer name would be cut to another name: neither loaded nor given back under it.
  if (length < sizeof name) std::memcpy(name, file ? file : "", length + 1);
  TexEntry* e = name[0] && g_TextureFact ? g_TextureFact->Acquire(name, 1) : nullptr;
  texture = e ? e->texture : nullptr;
  gpu::SurfaceDesc desc{};
  if (texture) texture->GetLevelDesc(0, &desc);
  width = static_cast<int32_t>(desc.width);
  height = static_cast<int32_t>(desc.height);
  source = {0, 0, width, height};
}

gpu::Result C_Sprite::CreateRenderTarget(uint32_t w, uint32_t h) {
  ReleaseHeld();
  if (!g_Device) return gpu::kInvalidCall;
  gpu::Result r = g_Device->CreateTexture(w, h, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                          gpu::Pool::Default, &texture);
  if (gpu::Failed(r)) {
    texture = nullptr;
    return r;
  }
  gpu::SurfaceDesc desc{};
  texture->GetLevelDesc(0, &desc);
  r = g_Device->CreateDepthStencilSurface(desc.width, desc.height, gpu::Format::D24S8, &depthSurface);
  if (gpu::Failed(r)) {
    // Half a target would be drawn into without depth and never released by the
    // destructor, which recognises targets by their depth surface.
    texture->Release();
    texture = nullptr;
    depthSurface = nullptr;
    return r;
  }
  width = static_cast<int32_t>(desc.width);
  height = static_cast<int32_t>(desc.height);
  source = {0, 0, width, height};
  return gpu::kOk;
}

void C_Sprite::ReleaseRenderTarget() {
  if (!depthSurface) return;
  if (texture) texture->Release();
  depthSurface->Release();
  texture = nullptr;
  depthSurface = nullptr;
}

void C_Sprite::Draw(int screenWidth, int screenHeight, bool keepBegun, float z) {
  if (!g_Sprite || !texture) return;
  // scaling, then rotation about z, then translation (row vectors)
  const float c = std::cos(rotation), s = std::sin(rotation);
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = scaleX * c;
  m(0, 1) = scaleX * s;
  m(1, 0) = -scaleY * s;
  m(1, 1) = scaleY * c;
  m(3, 0) = static_cast<float>(screenWidth / 2) + offsetX;
  m(3, 1) = static_cast<float>(screenHeight / 2) + offsetY;
  m(3, 2) = z;
  g_Sprite->SetTransform(m);
  if (!keepBegun) g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  const gpu::Vec3 centre{width * 0.5f, height * 0.5f, 0};
  g_Sprite->Draw(texture, &source, &centre, nullptr, colour);
  if (!keepBegun) g_Sprite->End();
}

void C_Sprite::DrawCentered(bool keepBegun, float z) { Draw(g_ScreenWidth, g_ScreenHeight, keepBegun, z); }
