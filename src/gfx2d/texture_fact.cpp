#include "gfx2d/texture_fact.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/device.h"
#include "app/globals.h"
#include "app/package_index.h"

C_TextureFact* g_TextureFact = nullptr;
C_SpriteFact* g_SpriteFact = nullptr;
gpu::Sprite* g_Sprite = nullptr;

namespace {

struct DecodedPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // top row first
};

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Stand-in until the picture decoders of the platform layer exist: uncompressed 24- and
// 32-bit BMP files only; every other picture counts as unreadable.
bool DecodePictureStandIn(const std::vector<uint8_t>& bytes, DecodedPicture* out) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t dataOffset = Le32(&bytes[10]);
  const uint32_t headerSize = Le32(&bytes[14]);
  if (headerSize < 40) return false;
  const int32_t w = static_cast<int32_t>(Le32(&bytes[18]));
  const int32_t hRaw = static_cast<int32_t>(Le32(&bytes[22]));
  const uint16_t bpp = Le16(&bytes[28]);
  const uint32_t compression = Le32(&bytes[30]);
  if (w <= 0 || w > 8192 || hRaw == 0 || hRaw < -8192 || hRaw > 8192) return false;
  if ((bpp != 24 && bpp != 32) || (compression != 0 && !(compression == 3 && bpp == 32))) return false;
  const bool bottomUp = hRaw > 0;
  const uint32_t h = static_cast<uint32_t>(bottomUp ? hRaw : -hRaw);
  const size_t stride = (static_cast<size_t>(w) * (bpp / 8) + 3) & ~size_t{3};
  if (dataOffset > bytes.size() || (bytes.size() - dataOffset) / stride < h) return false;
  out->width = static_cast<uint32_t>(w);
  out->height = h;
  out->argb.resize(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = &bytes[dataOffset + stride * (bottomUp ? h - 1 - y : y)];
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = row + x * (bpp / 8);
      // A BMP has no transparency the engine uses: every pixel is opaque.
      out->argb[static_cast<size_t>(y) * w + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  return true;
}

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

gpu::Result LoadTexture(gpu::Device* device, const char* name, uint32_t width, uint32_t height,
                        uint32_t mipLevels, gpu::Pool pool, gpu::Texture** out, uint32_t* imageWidth,
                        uint32_t* imageHeight) {
  if (!out) return gpu::kInvalidCall;
  *out = nullptr;
  if (!device || !name) return gpu::kInvalidCall;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  DecodedPicture pic;
  if (!DecodePictureStandIn(bytes, &pic)) return gpu::kFail;
  const uint32_t tw = width ? width : NextPowerOfTwo(pic.width);
  const uint32_t th = height ? height : NextPowerOfTwo(pic.height);
  // The picture is stretched over the whole texture (nearest sample per texel).
  std::vector<uint32_t> texels(static_cast<size_t>(tw) * th);
  for (uint32_t y = 0; y < th; ++y) {
    const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * pic.height / th);
    for (uint32_t x = 0; x < tw; ++x) {
      const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * pic.width / tw);
      texels[static_cast<size_t>(y) * tw + x] = pic.argb[static_cast<size_t>(sy) * pic.width + sx];
    }
  }
  gpu::Texture* tex = nullptr;
  gpu::Result r = device->CreateTexture(tw, th, mipLevels, 0, gpu::Format::A8R8G8B8, pool, &tex);
  if (gpu::Failed(r)) return r;
  r = tex->Update(0, nullptr, texels.data(), static_cast<int32_t>(tw * 4));
  if (gpu::Failed(r)) {
    tex->Release();
    return r;
  }
  if (tex->GetLevelCount() > 1) tex->GenerateMipSubLevels();
  *out = tex;
  if (imageWidth) *imageWidth = pic.width;
  if (imageHeight) *imageHeight = pic.height;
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
