/*
 * Reads picture files, decodes them to 32-bit texels, uploads them as textures and shares the
 * cached ones by name with a reference count. A cached request runs from Acquire through
 * CreateTextureExFromPackage and LoadNamed to CreateTextureFromFileInMemory, which settles size
 * and resampling. The cached path builds on g_Device, the uncached CreateTextureFromPackage on
 * g_LoadingDevice, so the matching global must be set before a load. The counts and the map have
 * no lock, so calls must not overlap across threads.
 */
#include "gfx2d/texture_fact.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/debug_output.h"
#include "core/render_device.h"
#include "core/package_index.h"

C_TextureFact* g_TextureFact = nullptr;

// ---- loaders ----

namespace {

// Level 0 for the filters other than Linear (which DecodeTexture does in one step).
img::Image Resample(const img::Image& src, uint32_t w, uint32_t h, gpu::TextureFilter filter) {
  if (src.width == w && src.height == h) return src;
  img::Image out;
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * h);
  if (filter == gpu::TextureFilter::None) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0u);
    // A 300 x 200 picture on 256 x 256 copies 256 texels of each of its 200 rows; rows 200 to 255
    // stay zero.
    const uint32_t cw = std::min(w, src.width), ch = std::min(h, src.height);
    for (uint32_t y = 0; y < ch; ++y)
      std::copy_n(&src.pixels[size_t(y) * src.width], cw, &out.pixels[size_t(y) * w]);
    return out;
  }
  // Nearest: the source texel under each destination texel's centre.
  std::vector<uint32_t> column(w);
  // Four source columns on w = 2 give (1 * 4) / 4 = 1 and (3 * 4) / 4 = 3. The 64-bit products
  // keep large sides from overflowing.
  for (uint32_t x = 0; x < w; ++x)
    column[x] = std::min<uint32_t>(src.width - 1, uint32_t((uint64_t(x) * 2 + 1) * src.width / (uint64_t(w) * 2)));
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t sy =
        std::min<uint32_t>(src.height - 1, uint32_t((uint64_t(y) * 2 + 1) * src.height / (uint64_t(h) * 2)));
    const uint32_t* row = &src.pixels[size_t(sy) * src.width];
    uint32_t* dst = &out.pixels[size_t(y) * w];
    for (uint32_t x = 0; x < w; ++x) dst[x] = row[column[x]];
  }
  return out;
}

}  // namespace

// *out is cleared before the remaining checks and set only at the end, so a later failure leaves
// it null. info is likewise written only on success, and a failed device call leaves error
// untouched.
gpu::Result CreateTextureFromFileInMemory(gpu::Device* device, const void* data, size_t size, uint32_t width,
                                          uint32_t height, uint32_t mipLevels, gpu::Pool pool,
                                          gpu::TextureFilter filter, gpu::TextureFilter mipFilter,
                                          gpu::Texture** out, img::ImageInfo* info, std::string* error) {
  if (!out) return gpu::kInvalidCall;
  *out = nullptr;
  if (!device) return gpu::kInvalidCall;
  if (!data || size == 0) {
    if (error) *error = "the file is empty";
    return gpu::kFail;
  }
  img::Image texels;
  img::ImageInfo pictureInfo;
  if (filter == gpu::TextureFilter::None || filter == gpu::TextureFilter::Point) {
    img::Image picture;
    if (!img::Decode(data, size, picture, &pictureInfo, error)) return gpu::kFail;
    // The same sizes as the bilinear path: both 0 round up to powers of two, one 0 keeps
    // the picture's own side, anything given is kept exactly.
    uint32_t w = width, h = height;
    // A 300 x 200 picture becomes 512 x 256 for (0, 0), but 300 x 256 for (0, 256).
    if (w == 0 && h == 0) {
      w = img::NextPowerOfTwo(picture.width);
      h = img::NextPowerOfTwo(picture.height);
    } else {
      if (w == 0) w = picture.width;
      if (h == 0) h = picture.height;
    }
    // Checked before Resample allocates w * h texels, since a caller's explicit size has not been
    // limited until here.
    if (w == 0 || h == 0 || w > img::kMaxSide || h > img::kMaxSide) {
      if (error) *error = "the texture would be larger than allowed";
      return gpu::kFail;
    }
    texels = Resample(picture, w, h, filter);
  } else if (!img::DecodeTexture(data, size, width, height, texels, &pictureInfo, error)) {
    return gpu::kFail;
  }
  gpu::Texture* tex = nullptr;
  gpu::Result r =
      device->CreateTexture(texels.width, texels.height, mipLevels, 0, gpu::Format::A8R8G8B8, pool, &tex);
  if (gpu::Failed(r)) return r;
  r = tex->Update(0, nullptr, texels.pixels.data(), static_cast<int32_t>(texels.width * 4));
  if (gpu::Failed(r)) {
    tex->Release();
    return r;
  }
  (void)mipFilter;  // the chain is always box-filtered
  // Must follow Update, because the lower levels are computed from level 0.
  if (tex->GetLevelCount() > 1) tex->GenerateMipSubLevels();
  *out = tex;
  if (info) *info = pictureInfo;
  return gpu::kOk;
}

namespace {

// An unreadable file gives kFail without a message; text is printed only when the decoding step
// filled error.
gpu::Result LoadNamed(gpu::Device* device, const char* name, uint32_t width, uint32_t height, uint32_t mipLevels,
                      gpu::Pool pool, gpu::TextureFilter filter, gpu::TextureFilter mipFilter, gpu::Texture** out,
                      img::ImageInfo* info) {
  if (!out) return gpu::kInvalidCall;
  *out = nullptr;
  if (!device || !name) return gpu::kInvalidCall;
  // ReadGameFile takes the packaged entry when there is one, else the loose file, and
  // refuses names that leave the game folder.
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  std::string error;
  gpu::Result r = CreateTextureFromFileInMemory(device, bytes.data(), bytes.size(), width, height, mipLevels, pool,
                                                filter, mipFilter, out, info, &error);
  // A picture that is there but cannot be shown is a fault in the data the author must
  // hear of; the scene goes on without it.
  if (!error.empty()) DebugPrintf("%s: the picture cannot be decoded: %s\n", name, error.c_str());
  return r;
}

}  // namespace

gpu::Result CreateTextureExFromPackage(const char* name, uint32_t width, uint32_t height, uint32_t mipLevels,
                                       gpu::Pool pool, gpu::TextureFilter filter, gpu::TextureFilter mipFilter,
                                       gpu::Texture** out, img::ImageInfo* info) {
  return LoadNamed(g_Device, name, width, height, mipLevels, pool, filter, mipFilter, out, info);
}

gpu::Result GetImageInfoFromPackage(const char* name, img::ImageInfo* out) {
  if (!name || !out) return gpu::kInvalidCall;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  return img::ReadInfo(bytes.data(), bytes.size(), *out) ? gpu::kOk : gpu::kFail;
}

gpu::Result CheckPictureFromPackage(const char* name) {
  if (!name) return gpu::kInvalidCall;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  img::ImageInfo info;
  std::string error;
  if (img::CheckFile(bytes.data(), bytes.size(), info, &error)) return gpu::kOk;
  // The same words as a failed decode, so the author reads one message for one fault.
  DebugPrintf("%s: the picture cannot be decoded: %s\n", name, error.c_str());
  return gpu::kFail;
}

// The texture does not enter the cache, so the caller holds its reference and must release it
// directly, not through C_TextureFact.
gpu::Result CreateTextureFromPackage(const char* name, gpu::Texture** out) {
  return LoadNamed(g_LoadingDevice, name, 0, 0, 0, gpu::Pool::Managed, gpu::TextureFilter::Linear,
                   gpu::TextureFilter::Linear, out, nullptr);
}

const char* GetBuiltinPictureName(int number) {
  static const char* const kNames[] = {
      "obj\\img\\tipCcircle.png", "obj\\img\\tipTriangle.png", "obj\\img\\tipSquare.png",
      "obj\\img\\tipViewArea.png", "obj\\img\\target1.png",    "obj\\img\\weaponLine.bmp",
  };
  static char buffer[260];
  // The range test comes before the indexing, so -1 or 6 copies the empty string.
  const char* name = number >= 0 && number < 6 ? kNames[number] : "";
  std::strncpy(buffer, name, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

// ---- C_TextureFact ----

C_TextureFact::~C_TextureFact() {
  // A null texture means the entry was given back or its load failed. A held one gets a single
  // Release whatever its count, since the cache keeps one device reference for all holders.
  for (auto& [name, e] : map_) {
    if (!e->texture) continue;
    DebugPrintf("texture still held at exit: %s (%d)\n", name.c_str(), e->refCount);
    e->texture->Release();
  }
}

TexEntry* C_TextureFact::Acquire(const char* name, uint32_t mipLevels) {
  if (!name) return nullptr;
  auto it = map_.find(name);
  // mipLevels is ignored here: a texture loaded with 1 keeps its single level even when a later
  // request passes 0.
  if (it != map_.end() && it->second->refCount > 0) {
    ++it->second->refCount;
    return it->second.get();
  }
  // The record is made before the load, so a name that fails still leaves an entry, whose sizes
  // are the defaults unless an earlier load filled them.
  if (it == map_.end()) it = map_.emplace(name, std::make_unique<TexEntry>()).first;
  TexEntry* e = it->second.get();
  e->refCount = 1;
  img::ImageInfo info;
  gpu::Texture* tex = nullptr;
  // The picture information comes from the same decode, so the file is read once.
  if (gpu::Failed(CreateTextureExFromPackage(name, 0, 0, mipLevels, gpu::Pool::Managed, gpu::TextureFilter::Linear,
                                             gpu::TextureFilter::Linear, &tex, &info))) {
    // Back to 0, or the next request would take the shared path above and return an entry without
    // a texture.
    e->refCount = 0;
    return nullptr;
  }
  e->texture = tex;
  gpu::SurfaceDesc desc{};
  tex->GetLevelDesc(0, &desc);
  e->size.imageWidth = static_cast<uint16_t>(info.width);
  e->size.imageHeight = static_cast<uint16_t>(info.height);
  e->size.textureWidth = static_cast<uint16_t>(desc.width);
  e->size.textureHeight = static_cast<uint16_t>(desc.height);
  // For 300 x 200 on 512 x 256 this gives about 0.586 and 0.781; a zero side falls back to 1
  // instead of dividing by it.
  e->size.uExtent = desc.width ? static_cast<float>(info.width) / static_cast<float>(desc.width) : 1.0f;
  e->size.vExtent = desc.height ? static_cast<float>(info.height) / static_cast<float>(desc.height) : 1.0f;
  return e;
}

void C_TextureFact::Release(const char* name) {
  if (!name) return;
  auto it = map_.find(name);
  if (it == map_.end()) return;
  TexEntry* e = it->second.get();
  // An extra call takes the count from 0 to -1, resets it to 0 and finds a null texture, so
  // nothing is released twice.
  if (--e->refCount < 1) {
    e->refCount = 0;
    if (e->texture) e->texture->Release();
    e->texture = nullptr;
  }
}

// Null is refused first because released entries hold a null texture and would match it. The
// search walks the whole map, so it costs more than Release by name.
bool C_TextureFact::ReleaseTexture(const gpu::Texture* texture) {
  if (!texture) return false;
  for (auto& [name, e] : map_)
    if (e->texture == texture) {
      // Release leaves the map entry in place, so the name passed to it stays valid during the
      // call.
      Release(name.c_str());
      return true;
    }
  return false;
}

// Uses find, so asking about an unknown name adds no record. The result points into the entry, so
// a later load of that name changes what the caller sees, while the copy in out stays as it was.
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
