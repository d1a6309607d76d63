#include "gfx2d/texture_fact.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/device.h"
#include "app/globals.h"
#include "app/package_index.h"
#include "platform/image/image.h"

C_TextureFact* g_TextureFact = nullptr;
C_SpriteFact* g_SpriteFact = nullptr;
gpu::Sprite* g_Sprite = nullptr;

namespace {

gpu::Result LoadTexture(gpu::Device* device, const char* name, uint32_t width, uint32_t height,
                        uint32_t mipLevels, gpu::Pool pool, gpu::Texture** out, uint32_t* imageWidth,
                        uint32_t* imageHeight) {
  if (!out) return gpu::kInvalidCall;
  *out = nullptr;
  if (!device || !name) return gpu::kInvalidCall;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  // The picture stretched over the whole power-of-two texture (or the size asked for).
  img::Image texels;
  img::ImageInfo info;
  if (!img::DecodeTexture(bytes.data(), bytes.size(), width, height, texels, &info)) return gpu::kFail;
  const uint32_t tw = texels.width, th = texels.height;
  gpu::Texture* tex = nullptr;
  gpu::Result r = device->CreateTexture(tw, th, mipLevels, 0, gpu::Format::A8R8G8B8, pool, &tex);
  if (gpu::Failed(r)) return r;
  r = tex->Update(0, nullptr, texels.pixels.data(), static_cast<int32_t>(tw * 4));
  if (gpu::Failed(r)) {
    tex->Release();
    return r;
  }
  if (tex->GetLevelCount() > 1) tex->GenerateMipSubLevels();
  *out = tex;
  if (imageWidth) *imageWidth = info.width;
  if (imageHeight) *imageHeight = info.height;
  return gpu::kOk;
}

}  // namespace

gpu::Result CreateTextureExFromPackage(const char* name, uint32_t width, uint32_t height, uint32_t mipLevels,
                                       gpu::Pool pool, gpu::Texture** out, uint32_t* imageWidth,
                                       uint32_t* imageHeight) {
  return LoadTexture(g_Device, name, width, height, mipLevels, pool, out, imageWidth, imageHeight);
}

gpu::Result CreateTextureFromPackage(const char* name, gpu::Texture** out) {
  return LoadTexture(g_LoadingDevice, name, 0, 0, 0, gpu::Pool::Managed, out, nullptr, nullptr);
}

// ---- C_TextureFact ----

C_TextureFact::~C_TextureFact() = default;

TexEntry* C_TextureFact::Acquire(const char* name, uint32_t mipLevels) {
  if (!name) return nullptr;
  auto it = map_.find(name);
  if (it != map_.end() && it->second->refCount > 0) {
    ++it->second->refCount;
    return it->second.get();
  }
  if (it == map_.end()) it = map_.emplace(name, std::make_unique<TexEntry>()).first;
  TexEntry* e = it->second.get();
  e->refCount = 1;
  uint32_t iw = 0, ih = 0;
  gpu::Texture* tex = nullptr;
  if (gpu::Failed(CreateTextureExFromPackage(name, 0, 0, mipLevels, gpu::Pool::Managed, &tex, &iw, &ih))) {
    e->refCount = 0;
    return nullptr;
  }
  e->texture = tex;
  gpu::SurfaceDesc desc{};
  tex->GetLevelDesc(0, &desc);
  e->size.imageWidth = static_cast<uint16_t>(iw);
  e->size.imageHeight = static_cast<uint16_t>(ih);
  e->size.textureWidth = static_cast<uint16_t>(desc.width);
  e->size.textureHeight = static_cast<uint16_t>(desc.height);
  e->size.uExtent = desc.width ? static_cast<float>(iw) / static_cast<float>(desc.width) : 1.0f;
  e->size.vExtent = desc.height ? static_cast<float>(ih) / static_cast<float>(desc.height) : 1.0f;
  return e;
}

void C_TextureFact::Release(const char* name) {
  if (!name) return;
  auto it = map_.find(name);
  if (it == map_.end()) return;
  TexEntry* e = it->second.get();
  if (--e->refCount < 1) {
    e->refCount = 0;
    if (e->texture) e->texture->Release();
    e->texture = nullptr;
  }
}

const TexSizeInfo* C_TextureFact::GetInfo(const char* name, TexSizeInfo* out) const {
  const TexSizeInfo* info = &default_;
  if (name) {
    auto it = map_.find(name);
    if (it != map_.end()) info = &it->second->size;
  }
  if (out) *out = *info;
  return info;
}

int32_t C_TextureFact::RefCount(const char* name) const {
  if (!name) return 0;
  auto it = map_.find(name);
  return it == map_.end() ? 0 : it->second->refCount;
}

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
  g_spriteGuard = 0;
}

void C_SpriteFact::CreateSprite(gpu::Device* device) {
  if (++g_spriteGuard > 2 || !device) std::abort();
  g_Sprite = new gpu::Sprite(device);
}

// ---- C_Sprite ----

C_Sprite::~C_Sprite() {
  if (name[0] && g_TextureFact) g_TextureFact->Release(name);
  if (depthSurface) {
    if (texture) texture->Release();
    depthSurface->Release();
  }
}

void C_Sprite::SetTexture(const char* file) {
  std::strncpy(name, file ? file : "", sizeof name - 1);
  TexEntry* e = g_TextureFact ? g_TextureFact->Acquire(name, 1) : nullptr;
  texture = e ? e->texture : nullptr;
  depthSurface = nullptr;
  gpu::SurfaceDesc desc{};
  if (texture) texture->GetLevelDesc(0, &desc);
  width = static_cast<int32_t>(desc.width);
  height = static_cast<int32_t>(desc.height);
  source = {0, 0, width, height};
}

gpu::Result C_Sprite::CreateRenderTarget(uint32_t w, uint32_t h) {
  if (!g_Device) return gpu::kInvalidCall;
  gpu::Result r = g_Device->CreateTexture(w, h, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                          gpu::Pool::Default, &texture);
  if (gpu::Failed(r)) return r;
  gpu::SurfaceDesc desc{};
  texture->GetLevelDesc(0, &desc);
  r = g_Device->CreateDepthStencilSurface(desc.width, desc.height, gpu::Format::D24S8, &depthSurface);
  if (gpu::Failed(r)) return r;
  width = static_cast<int32_t>(desc.width);
  height = static_cast<int32_t>(desc.height);
  source = {0, 0, width, height};
  return gpu::kOk;
}

void C_Sprite::Draw(int screenWidth, int screenHeight, bool keepBegun, float z) {
  if (!g_Sprite || !texture) return;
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
  gpu::Vec3 centre{width * 0.5f, height * 0.5f, 0};
  g_Sprite->Draw(texture, &source, &centre, nullptr, colour);
  if (!keepBegun) g_Sprite->End();
}

void C_Sprite::DrawCentered(bool keepBegun, float z) { Draw(g_ScreenWidth, g_ScreenHeight, keepBegun, z); }
