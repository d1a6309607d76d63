/*
 * Keeps the two pages of a 2D layer, with their pictures, motions and patch fades, and draws them.
 * A page's texture is either one reference from the texture cache or the page's own, and
 * fromTextureCache decides how it is given back. Patch fades write only into a texture of the
 * page's own, which OwnTexture makes from a cached one. UpdatePage advances motion and patch fade
 * against g_NowMs, and ComputeStateFlags reports what still runs on the front page.
 */
#include "gfx2d/base_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/debug_output.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/picture_blend.h"
#include "platform/gpu/vertex_formats.h"

namespace {

int32_t g_layerSerial = 0;  // only grows over the whole run
LayerSceneHooks* g_layerScene = nullptr;

}  // namespace

// The scene is borrowed: it must be replaced or set to null before it is destroyed, because each
// layer's destructor calls through it.
void SetLayerScene(LayerSceneHooks* scene) { g_layerScene = scene; }
LayerSceneHooks* LayerScene() { return g_layerScene; }

// Built for row vectors: a point is rotated, then scaled along the screen axes, then moved. With a
// quarter turn, sx 2 and sy 3, the point (1, 0) lands at (0, 3) before the translation.
gpu::Matrix RotateScaleTranslate(float rotation, float sx, float sy, float tx, float ty, float tz) {
  const float c = std::cos(rotation), s = std::sin(rotation);
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = c * sx;
  m(0, 1) = s * sy;
  m(1, 0) = -s * sx;
  m(1, 1) = c * sy;
  m(3, 0) = tx;
  m(3, 1) = ty;
  m(3, 2) = tz;
  return m;
}


int32_t LayerSerialCount() { return g_layerSerial; }

C_BaseLayer::C_BaseLayer() : serial(++g_layerSerial), pages{new LayerPage, new LayerPage} {}

C_BaseLayer::~C_BaseLayer() {
  // Whatever the scene keeps of this layer (the pop-up target, a keyboard entry) must
  // not outlive it, whatever kind of layer it is.
  if (g_layerScene) g_layerScene->LayerDestroyed(this);
  for (int back = 0; back < 2; ++back) {
    LayerPage* p = Page(back);
    EndPatchFade(p);
    ReleaseTexture(back);
    if (p->depthSurface) p->depthSurface->Release();
    p->depthSurface = nullptr;
  }
  delete pages[0];
  delete pages[1];
  pages[0] = pages[1] = nullptr;
}

// ---- pages ----

void C_BaseLayer::SwapPages() { std::swap(pages[0], pages[1]); }

bool C_BaseLayer::IsBackPageShown() {
  const LayerPage* p = Back();
  return p->enabled && p->Alpha() != 0;
}

const char* C_BaseLayer::GetPictureName() { return Front()->name; }

float C_BaseLayer::GetLeft(int otherPage) {
  const LayerPage* p = Page(otherPage);
  // x and y are the page's centre: x 100, width 200 and scaleX 0.5 give a left edge of 50.
  return p->x - p->width * p->scaleX / 2;
}

float C_BaseLayer::GetTop(int otherPage) {
  const LayerPage* p = Page(otherPage);
  return p->y - p->height * p->scaleY / 2;
}

float C_BaseLayer::GetScaledWidth(int otherPage) {
  const LayerPage* p = Page(otherPage);
  return p->width * p->scaleX;
}

float C_BaseLayer::GetScaledHeight(int otherPage) {
  const LayerPage* p = Page(otherPage);
  return p->height * p->scaleY;
}

void C_BaseLayer::SetLeft(float value) {
  LayerPage* p = Front();
  // value is in layout units while GetLeft answers in scaled pixels: with width 200, scaleX 1 and
  // g_LayoutScale 2, value 30 puts x at 160 and GetLeft then gives 60. The present scale enters
  // here, so a later change of scaleX moves the edge.
  p->x = p->width * p->scaleX / 2 + g_LayoutScale * value;
}

void C_BaseLayer::SetTop(float value) {
  LayerPage* p = Front();
  p->y = p->height * p->scaleY / 2 + g_LayoutScale * value;
}

bool C_BaseLayer::IsShown() {
  const LayerPage* p = Front();
  return shown && p->enabled && p->Alpha() != 0;
}

// ---- animations ----

void C_BaseLayer::ClearMotionKeys(int backPage) { ::ClearMotionKeys(Page(backPage)->motion); }

void C_BaseLayer::AddMotionKey(int32_t relative, float x, float y, float z, float scaleX, float scaleY,
                               uint32_t timeMs, int backPage) {
  LayerPage* p = Page(backPage);
  ::AddMotionKey(p->motion, p->Pose(), relative, x, y, z, scaleX, scaleY, timeMs);
}

void C_BaseLayer::StartMotion(int backPage) { ::StartMotion(Page(backPage)->motion, g_NowMs); }

void C_BaseLayer::FadeColour(uint32_t argb, uint32_t timeMs, int backPage) {
  LayerPage* p = Page(backPage);
  ::FadeColour(p->motion, p->Pose(), argb, timeMs, g_NowMs);
}

void C_BaseLayer::FadeAlpha(uint8_t alpha, uint32_t timeMs, int backPage) {
  LayerPage* p = Page(backPage);
  ::FadeAlpha(p->motion, p->Pose(), alpha, timeMs, g_NowMs);
}

// Prepares a fade of picture into the rectangle at (x, y) of the page's picture, given in image
// pixels. It keeps two system-memory copies at texel size, the overlay and the texels now under
// it, and PatchFadeStep mixes them on each update. A refusal leaves the page without a patch fade.
void C_BaseLayer::StartPatchFade(const char* picture, int32_t x, int32_t y, uint32_t timeMs, int backPage) {
  LayerPage* p = Page(backPage);
  // A fade still running gives up its copies now; if the new one is then refused, the old
  // one has nothing left to blend from and ends here, where it stands.
  EndPatchFade(p);
  if (!picture || !picture[0] || !p->texture || !g_Device) return;
  const TexSizeInfo& s = p->Size();
  img::ImageInfo info;
  if (gpu::Failed(GetImageInfoFromPackage(picture, &info))) return;
  const int64_t w = info.width, h = info.height;
  // The sums are 64-bit, so a large x or y cannot wrap around and pass.
  if (x < 0 || y < 0 || x + w > s.imageWidth || y + h > s.imageHeight) return;
  const float eu = s.uExtent > 0 ? s.uExtent : 1.0f, ev = s.vExtent > 0 ? s.vExtent : 1.0f;
  // Image pixels become texels by dividing by the extent: with an image 640 wide on a texture 1024
  // wide the extent is 0.625, so x 100 becomes texel 160 and a width of 60 becomes 96.
  const int32_t left = static_cast<int32_t>(x / eu), top = static_cast<int32_t>(y / ev);
  const float tw = static_cast<float>(w) / eu, th = static_cast<float>(h) / ev;
  const int32_t iw = static_cast<int32_t>(tw), ih = static_cast<int32_t>(th);
  // The rectangle must lie in the texture the texels are read from, whatever the size
  // block says (rounding of the extents must not reach past the last row).
  gpu::SurfaceDesc desc{};
  if (iw <= 0 || ih <= 0 || gpu::Failed(p->texture->GetLevelDesc(0, &desc)) ||
      static_cast<int64_t>(left) + iw > desc.width || static_cast<int64_t>(top) + ih > desc.height)
    return;

  gpu::Texture* overlay = nullptr;
  if (gpu::Failed(CreateTextureExFromPackage(picture, static_cast<uint32_t>(iw), static_cast<uint32_t>(ih), 0,
                                             gpu::Pool::SystemMem, gpu::TextureFilter::Linear,
                                             gpu::TextureFilter::Linear, &overlay)))
    return;
  gpu::Texture* backup = nullptr;
  gpu::LockedRect from{}, to{};
  const gpu::Rect rect{left, top, left + iw, top + ih};
  // OwnTexture is asked last, once both copies are allocated, because it may swap p->texture for a
  // private one. Writing into the cached texture would show on other pages that hold the same
  // picture.
  bool ok = gpu::Succeeded(g_Device->CreateTexture(static_cast<uint32_t>(iw), static_cast<uint32_t>(ih), 1, 0,
                                                   gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &backup)) &&
            OwnTexture(p);
  if (ok && gpu::Succeeded(p->texture->LockRect(0, &from, &rect, gpu::LockFlags::ReadOnly))) {
    if (gpu::Succeeded(backup->LockRect(0, &to, nullptr, 0))) {
      for (int32_t r = 0; r < ih; ++r)
        std::memcpy(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(r) * to.pitch,
                    static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(r) * from.pitch,
                    static_cast<size_t>(iw) * 4);
      backup->UnlockRect(0);
    } else {
      ok = false;
    }
    p->texture->UnlockRect(0);
  } else {
    ok = false;
  }
  if (!ok) {
    overlay->Release();
    if (backup) backup->Release();
    return;
  }
  p->patchOverlay = overlay;
  p->patchBackup = backup;
  // Taken after OwnTexture, so it is the texture the backup was read from and the one
  // PatchFadeStep may write.
  p->patchTarget = p->texture;
  p->patchClockTaken = 0;
  p->patchRunning = 1;
  p->patchMs = timeMs;
  p->patchLeft = left;
  p->patchTop = top;
  p->patchWidth = tw;
  p->patchHeight = th;
  p->patchStartMs = g_NowMs;
}

// Each step mixes from the untouched backup and overlay and writes only the page's texture, so
// steps do not build on one another and frames may be skipped.
void C_BaseLayer::PatchFadeStep(float progress, int backPage) {
  LayerPage* p = Page(backPage);
  // Only into the texture the fade copied its texels from: a picture set on the page
  // since then (perhaps one from the cache) is not the fade's to write.
  if (!p->patchOverlay || !p->patchBackup || !p->texture || p->texture != p->patchTarget || p->fromTextureCache)
    return;
  // Truncating the stored sizes gives the same whole texels as StartPatchFade used for the copies:
  // 96.4 is 96 in both places.
  const int32_t w = static_cast<int32_t>(p->patchWidth), h = static_cast<int32_t>(p->patchHeight);
  if (w <= 0 || h <= 0) return;
  const gpu::Rect rect{p->patchLeft, p->patchTop, p->patchLeft + w, p->patchTop + h};
  gpu::LockedRect b{}, o{}, t{};
  if (gpu::Failed(p->patchBackup->LockRect(0, &b, nullptr, gpu::LockFlags::ReadOnly))) return;
  if (gpu::Succeeded(p->patchOverlay->LockRect(0, &o, nullptr, gpu::LockFlags::ReadOnly))) {
    if (gpu::Succeeded(p->texture->LockRect(0, &t, &rect, 0))) {
      BlendPatch({static_cast<uint32_t*>(t.bits), static_cast<size_t>(t.pitch) / 4},
                 {static_cast<const uint32_t*>(b.bits), static_cast<size_t>(b.pitch) / 4},
                 {static_cast<const uint32_t*>(o.bits), static_cast<size_t>(o.pitch) / 4}, w, h, progress);
      p->texture->UnlockRect(0);
      // Only level 0 was written; the smaller levels must follow, or a shrunk page would still
      // show the old texels.
      if (p->texture->GetLevelCount() > 1) p->texture->GenerateMipSubLevels();
    }
    p->patchOverlay->UnlockRect(0);
  }
  p->patchBackup->UnlockRect(0);
}

// Gives up the fade's two copies but leaves the page's texture as it stands, part-way or complete.
// patchTarget is a bare pointer for comparison and holds no reference, so it is just cleared. On a
// page without a fade this only resets the fields.
void C_BaseLayer::EndPatchFade(LayerPage* p) {
  if (p->patchOverlay) p->patchOverlay->Release();
  if (p->patchBackup) p->patchBackup->Release();
  p->patchOverlay = p->patchBackup = nullptr;
  p->patchTarget = nullptr;
  p->patchMs = p->patchStartMs = 0;
  p->patchLeft = p->patchTop = 0;
  p->patchWidth = p->patchHeight = 0;
  p->patchRunning = 0;
  p->patchClockTaken = 0;
}

void C_BaseLayer::ClearSpline(int backPage) {
  LayerPage* p = Page(backPage);
  ::ClearSpline(p->motion, p->Pose());
}

// The third coordinate has no name and is ignored; only x, y and the scales are passed on.
void C_BaseLayer::AddSplinePoint(int32_t relative, float x, float y, float, float scaleX, float scaleY,
                                 int backPage) {
  LayerPage* p = Page(backPage);
  ::AddSplinePoint(p->motion, p->Pose(), relative, x, y, scaleX, scaleY);
}

void C_BaseLayer::StartSpline(uint32_t timeMs, int backPage) {
  ::StartSpline(Page(backPage)->motion, timeMs, g_NowMs);
}

void C_BaseLayer::UpdatePage(int backPage, uint8_t finishNow) {
  LayerPage* p = Page(backPage);
  PagePose pose = p->Pose();
  UpdatePageMotion(p->motion, pose, g_NowMs, finishNow != 0);
  if (p->patchRunning != 1) return;
  bool done = false;
  const float progress = StepPatchClock(p->patchStartMs, p->patchClockTaken, p->patchMs, g_NowMs, finishNow != 0, &done);
  if (!done) {
    PatchFadeStep(progress, backPage);
    return;
  }
  // The last step blends at full progress and must come before EndPatchFade, which releases the
  // copies it reads.
  PatchFadeStep(1.0f, backPage);
  EndPatchFade(p);
}

void C_BaseLayer::FinishAnimations() {
  UpdatePage(pageIndex, 1);
  UpdatePage(pageIndex ^ 1, 1);
}

// Looks at both pages, where ComputeStateFlags reports the front one only; a back page still
// moving therefore keeps the layer from rest without showing in the flags.
bool C_BaseLayer::PagesAtRest() const {
  for (const LayerPage* p : pages)
    if (MotionStateFlags(p->motion) != 0 || p->patchRunning == 1) return false;
  return true;
}

void C_BaseLayer::ComputeStateFlags() {
  const LayerPage* p = Front();
  stateFlags = MotionStateFlags(p->motion);
  if (p->patchRunning == 1) stateFlags |= 2;
}

// ---- pictures ----

void C_BaseLayer::SetPicture(const char* file, const int32_t* sourceRect, int backPage) {
  LayerPage* p = Page(backPage);
  if (!file) file = "";
  if (file[0]) {
    // The name must fit the page's fixed buffer with its terminating zero. One that does not is
    // logged, the old picture is given back, and the rest runs as for an empty name.
    if (std::strlen(file) > kPageNameMax) {
      DebugPrintf("picture name too long (%zu bytes): %.40s...\n", std::strlen(file), file);
      ReleaseTexture(backPage);
      file = "";
    } else {
      // The new reference is taken before the old one goes back, so that setting the
      // picture a page already shows keeps its texture instead of loading it again; a
      // page holds one reference, never two.
      TexEntry* e = g_TextureFact ? g_TextureFact->Acquire(file, 1) : nullptr;
      ReleaseTexture(backPage);
      std::memcpy(p->name, file, std::strlen(file) + 1);
      p->builtinId = -1;
      p->texture = e ? e->texture : nullptr;
      p->depthSurface = nullptr;
    }
  }
  p->sizeInfo = g_TextureFact ? g_TextureFact->GetInfo(file) : &p->ownSize;
  const TexSizeInfo& s = *p->sizeInfo;
  if (sourceRect) {
    const float eu = s.uExtent, ev = s.vExtent;
    for (int i = 0; i < 4; ++i) p->imageRect[i] = sourceRect[i];
    p->texelRect[0] = static_cast<int32_t>(sourceRect[0] / eu);
    p->texelRect[1] = static_cast<int32_t>(sourceRect[1] / ev);
    p->texelRect[2] = static_cast<int32_t>(sourceRect[2] / eu);
    p->texelRect[3] = static_cast<int32_t>(sourceRect[3] / ev);
  } else {
    p->imageRect[0] = p->imageRect[1] = 0;
    p->imageRect[2] = s.imageWidth;
    p->imageRect[3] = s.imageHeight;
    p->texelRect[0] = p->texelRect[1] = 0;
    p->texelRect[2] = s.textureWidth;
    p->texelRect[3] = s.textureHeight;
  }
  // The whole image's size is kept even with a source rectangle, so edges and hit tests go by the
  // full picture.
  p->width = static_cast<int16_t>(s.imageWidth);
  p->height = static_cast<int16_t>(s.imageHeight);
  std::string mapName;
  // A picture without a touch map must drop the previous one, or the old regions would answer over
  // the new picture.
  if (!TouchMapNameFor(file, mapName) || !p->touchMap.Load(mapName.c_str())) p->touchMap.FreeBits();
  p->fromTextureCache = 1;
}

// Gives back the texture by the way it came and clears the name. The empty name matters:
// C_BaseCharaLayer::Update and AtRest take a named back page for an old picture still to be
// released. The depth surface and the page's sizes are left alone.
void C_BaseLayer::ReleaseTexture(int backPage) {
  LayerPage* p = Page(backPage);
  if (p->fromTextureCache) {
    // By the texture, not the name: a caller about to build a picture may already have
    // written the new name over the one the reference was taken under.
    if (p->texture && g_TextureFact) g_TextureFact->ReleaseTexture(p->texture);
    p->texture = nullptr;
  } else if (p->texture) {
    p->texture->Release();
    p->texture = nullptr;
  }
  std::memset(p->name, 0, sizeof p->name);
  p->fromTextureCache = 0;
}

// Unlike ReleaseTexture this keeps the name and also releases the depth surface; it serves callers
// that put another texture in its place.
void C_BaseLayer::DropTexture(LayerPage* p) {
  if (p->texture) {
    if (!p->fromTextureCache) p->texture->Release();
    else if (g_TextureFact) g_TextureFact->ReleaseTexture(p->texture);
  }
  p->texture = nullptr;
  if (p->depthSurface) p->depthSurface->Release();
  p->depthSurface = nullptr;
  p->fromTextureCache = 0;
}

// True when the page ends with a texture that is its own. A cached one is copied at the same size
// and level count, and the cache's reference is given back only after the copy is complete; on
// failure the page keeps the cached texture.
bool C_BaseLayer::OwnTexture(LayerPage* p) {
  if (!p->fromTextureCache) return p->texture != nullptr;
  if (!p->texture || !g_Device) return false;
  gpu::SurfaceDesc desc{};
  if (gpu::Failed(p->texture->GetLevelDesc(0, &desc))) return false;
  gpu::Texture* copy = nullptr;
  if (gpu::Failed(g_Device->CreateTexture(desc.width, desc.height, p->texture->GetLevelCount(), 0,
                                          gpu::Format::A8R8G8B8, gpu::Pool::Managed, &copy)))
    return false;
  gpu::LockedRect from{};
  bool ok = gpu::Succeeded(p->texture->LockRect(0, &from, nullptr, gpu::LockFlags::ReadOnly));
  if (ok) {
    ok = gpu::Succeeded(copy->Update(0, nullptr, from.bits, from.pitch));
    p->texture->UnlockRect(0);
  }
  if (!ok) {
    copy->Release();
    return false;
  }
  if (copy->GetLevelCount() > 1) copy->GenerateMipSubLevels();
  // The sizes go with the copy: the cache's block belongs to the name, which may be loaded
  // again at another size.
  p->ownSize = p->Size();
  p->sizeInfo = &p->ownSize;
  DropTexture(p);
  p->texture = copy;
  return true;
}

// Makes a new texture from the texels and puts it on the page as its own. The texture is created
// and filled before the page is touched, so a false return leaves the old picture and any patch
// fade in place. baseName serves only to find the touch map; p->name is not written.
bool C_BaseLayer::InstallComposed(LayerPage* p, const char* baseName, const uint32_t* texels, int32_t pitchBytes,
                                  uint32_t w, uint32_t h) {
  if (!g_Device) return false;
  gpu::Texture* tex = nullptr;
  if (gpu::Failed(g_Device->CreateTexture(w, h, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &tex))) return false;
  if (gpu::Failed(tex->Update(0, nullptr, texels, pitchBytes))) {
    tex->Release();
    return false;
  }
  if (tex->GetLevelCount() > 1) tex->GenerateMipSubLevels();
  // The texture's real size is read back rather than assumed to be the size asked for; the extents
  // are the ratio of the two, such as 640 / 1024 = 0.625.
  gpu::SurfaceDesc desc{};
  tex->GetLevelDesc(0, &desc);
  // The old picture goes now that the new one stands, and so does a fade into it: its
  // saved texels belong to a picture that is no longer there.
  EndPatchFade(p);
  DropTexture(p);
  p->texture = tex;
  p->ownSize.imageWidth = static_cast<uint16_t>(w);
  p->ownSize.imageHeight = static_cast<uint16_t>(h);
  p->ownSize.textureWidth = static_cast<uint16_t>(desc.width);
  p->ownSize.textureHeight = static_cast<uint16_t>(desc.height);
  p->ownSize.uExtent = desc.width ? static_cast<float>(w) / static_cast<float>(desc.width) : 1.0f;
  p->ownSize.vExtent = desc.height ? static_cast<float>(h) / static_cast<float>(desc.height) : 1.0f;
  p->sizeInfo = &p->ownSize;
  p->imageRect[0] = p->imageRect[1] = 0;
  p->imageRect[2] = static_cast<int32_t>(w);
  p->imageRect[3] = static_cast<int32_t>(h);
  p->texelRect[0] = p->texelRect[1] = 0;
  p->texelRect[2] = static_cast<int32_t>(desc.width);
  p->texelRect[3] = static_cast<int32_t>(desc.height);
  p->width = static_cast<int16_t>(w);
  p->height = static_cast<int16_t>(h);
  std::string mapName;
  if (!TouchMapNameFor(baseName, mapName) || !p->touchMap.Load(mapName.c_str())) p->touchMap.FreeBits();
  // Marks the texture as the page's own, so that it is later released directly and not handed to
  // the cache.
  p->fromTextureCache = 0;
  return true;
}

namespace {

// A picture at its own size in system memory, for the processor to blend; null when it
// is missing, does not decode or is larger than a page can say (16-bit sizes).
gpu::Texture* LoadForBlending(const char* name, gpu::TextureFilter filter, img::ImageInfo* info) {
  if (!name || !name[0] || gpu::Failed(GetImageInfoFromPackage(name, info))) return nullptr;
  if (info->width == 0 || info->height == 0 || info->width > 0xFFFF || info->height > 0xFFFF) return nullptr;
  gpu::Texture* t = nullptr;
  if (gpu::Failed(CreateTextureExFromPackage(name, info->width, info->height, 0, gpu::Pool::SystemMem, filter,
                                             filter, &t)))
    return nullptr;
  // The blends address texel for texel; a loader that did not keep the size is refused
  // rather than blended at the wrong places.
  gpu::SurfaceDesc d{};
  if (gpu::Failed(t->GetLevelDesc(0, &d)) || d.width != info->width || d.height != info->height) {
    t->Release();
    return nullptr;
  }
  return t;
}

// The terms are 64-bit, so 32-bit sizes add without wrapping. Touching the far edge is allowed: x
// 100 with w 60 fits a base 160 wide.
bool Fits(int64_t x, int64_t y, int64_t w, int64_t h, int64_t baseW, int64_t baseH) {
  return x >= 0 && y >= 0 && x + w <= baseW && y + h <= baseH;
}

TexelRows Rows(const gpu::LockedRect& r) { return {static_cast<uint32_t*>(r.bits), static_cast<size_t>(r.pitch) / 4}; }
ConstTexelRows ConstRows(const gpu::LockedRect& r) {
  return {static_cast<const uint32_t*>(r.bits), static_cast<size_t>(r.pitch) / 4};
}

}  // namespace

void C_BaseLayer::CreateSpriteFromTextureFact(int32_t builtinId, int backPage) {
  DebugPrintf("この関数は呼ばれたくない：%s\n", "CreateSpriteFromTextureFact");
  LayerPage* p = Page(backPage);
  p->builtinId = builtinId;
  const char* name = GetBuiltinPictureName(builtinId);
  // Acquired before DropTexture, so a picture the page already holds keeps a reference in between.
  // The page's name, sizes and rectangles stay as they were.
  TexEntry* e = g_TextureFact && name[0] ? g_TextureFact->Acquire(name, 1) : nullptr;
  DropTexture(p);
  p->texture = e ? e->texture : nullptr;
  // The texture is one reference of the cache's: it must go back there, never be
  // released as the page's own.
  p->fromTextureCache = p->texture ? 1 : 0;
}

// Gives the page a render target of its own, with a depth surface to match. The unnamed third
// argument has no effect. A refused size leaves the old texture in place, but once DropTexture has
// run, a failed creation leaves the page without one.
gpu::Result C_BaseLayer::CreateSpriteInitTexture(int32_t width, int32_t height, int32_t, int backPage) {
  DebugPrintf("この関数は呼ばれたくない：%s\n", "CreateSpriteInitTexture");
  LayerPage* p = Page(backPage);
  p->builtinId = -1;
  if (!g_Device || width <= 0 || height <= 0) return gpu::kInvalidCall;
  EndPatchFade(p);
  DropTexture(p);
  gpu::Result r = g_Device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                                          gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Default,
                                          &p->texture);
  if (gpu::Failed(r)) return r;
  gpu::SurfaceDesc desc{};
  p->texture->GetLevelDesc(0, &desc);
  return g_Device->CreateDepthStencilSurface(desc.width, desc.height, gpu::Format::D24S8, &p->depthSurface);
}

void C_BaseLayer::ComposePicture(const char* base, const char* overlay, int32_t x, int32_t y, int backPage) {
  img::ImageInfo baseInfo, overInfo;
  // Both pictures are measured first, so an overlay that would hang over the base is refused
  // before either is loaded.
  if (!base || !overlay || gpu::Failed(GetImageInfoFromPackage(base, &baseInfo)) ||
      gpu::Failed(GetImageInfoFromPackage(overlay, &overInfo)) ||
      !Fits(x, y, overInfo.width, overInfo.height, baseInfo.width, baseInfo.height))
    return;
  gpu::Texture* b = LoadForBlending(base, gpu::TextureFilter::Linear, &baseInfo);
  gpu::Texture* o = b ? LoadForBlending(overlay, gpu::TextureFilter::Linear, &overInfo) : nullptr;
  gpu::LockedRect bl{}, ol{};
  if (o && Fits(x, y, overInfo.width, overInfo.height, baseInfo.width, baseInfo.height) &&
      gpu::Succeeded(b->LockRect(0, &bl, nullptr, 0))) {
    if (gpu::Succeeded(o->LockRect(0, &ol, nullptr, gpu::LockFlags::ReadOnly))) {
      TexelRows at = Rows(bl);
      // Moves the start to the overlay's corner: with a pitch of 640 texels, x 5 and y 2 begin at
      // texel 1285.
      at.texels += static_cast<size_t>(y) * at.pitch + static_cast<size_t>(x);
      BlendOverlay(at, ConstRows(ol), static_cast<int32_t>(overInfo.width), static_cast<int32_t>(overInfo.height));
      o->UnlockRect(0);
      // Must come before the base is unlocked, since bl.bits points into the locked texture. If
      // the overlay cannot be locked, nothing is installed and the page keeps its picture.
      InstallComposed(Page(backPage), base, static_cast<const uint32_t*>(bl.bits), bl.pitch, baseInfo.width,
                      baseInfo.height);
    }
    b->UnlockRect(0);
  }
  if (o) o->Release();
  if (b) b->Release();
}

// Blends the parts in list order into one system-memory copy of the base, so a later part goes
// over an earlier one, then installs the result. The return value is a height ratio and does not
// tell whether the installation succeeded.
float C_BaseLayer::ComposePictureParts(const char* base, const std::vector<std::string>& partNames,
                                       const std::vector<std::pair<int32_t, int32_t>>& partPositions,
                                       int backPage) {
  img::ImageInfo baseInfo;
  gpu::Texture* b = LoadForBlending(base, gpu::TextureFilter::None, &baseInfo);
  if (!b) return 1.0f;
  gpu::SurfaceDesc desc{};
  b->GetLevelDesc(0, &desc);
  // LoadForBlending accepts only a texture as high as the image, so the ratio comes to 1.
  const float result = desc.height ? static_cast<float>(baseInfo.height) / static_cast<float>(desc.height) : 1.0f;
  gpu::LockedRect bl{};
  if (gpu::Failed(b->LockRect(0, &bl, nullptr, 0))) {
    b->Release();
    return 1.0f;
  }
  // A name without a position has nowhere to go.
  const size_t count = std::min(partNames.size(), partPositions.size());
  for (size_t i = 0; i < count; ++i) {
    const auto [px, py] = partPositions[i];
    img::ImageInfo info;
    // A part that is missing or reaches outside the base is passed over; the others still go on.
    if (gpu::Failed(GetImageInfoFromPackage(partNames[i].c_str(), &info)) ||
        !Fits(px, py, info.width, info.height, baseInfo.width, baseInfo.height))
      continue;
    gpu::Texture* part = LoadForBlending(partNames[i].c_str(), gpu::TextureFilter::None, &info);
    if (!part) continue;
    gpu::LockedRect pl{};
    if (Fits(px, py, info.width, info.height, baseInfo.width, baseInfo.height) &&
        gpu::Succeeded(part->LockRect(0, &pl, nullptr, gpu::LockFlags::ReadOnly))) {
      TexelRows at = Rows(bl);
      at.texels += static_cast<size_t>(py) * at.pitch + static_cast<size_t>(px);
      BlendPart(at, ConstRows(pl), static_cast<int32_t>(info.width), static_cast<int32_t>(info.height));
      part->UnlockRect(0);
    }
    part->Release();
  }
  // Runs even when no part could be blended: the page then shows the plain base.
  InstallComposed(Page(backPage), base, static_cast<const uint32_t*>(bl.bits), bl.pitch, baseInfo.width,
                  baseInfo.height);
  b->UnlockRect(0);
  b->Release();
  return result;
}

// ---- drawing ----

void C_BaseLayer::Draw() {
  LayerPage* p = Front();
  // Draws the front page only and needs a batch the caller has begun; shown and enabled are not
  // looked at, so visibility is for the caller to decide.
  if (!g_Sprite || !g_Sprite->InBatch() || !p->texture) return;
  const TexSizeInfo& s = p->Size();
  // The extent scales texels to image pixels, 1024 x 0.625 = 640, and x counts from the middle of
  // the screen: on a screen 1280 wide, x 10 gives 649.5.
  g_Sprite->SetTransform(RotateScaleTranslate(p->rotation, s.uExtent * p->scaleX, s.vExtent * p->scaleY,
                                              static_cast<float>(g_ScreenWidth / 2) + p->x - 0.5f,
                                              static_cast<float>(g_ScreenHeight / 2) + p->y - 0.5f, 0.5f));
  const gpu::Rect src{p->texelRect[0], p->texelRect[1], p->texelRect[2], p->texelRect[3]};
  // The centre is taken in texels, the units of the source rectangle: pictures are
  // stretched over their power-of-two texture, so the texture's centre is the picture's.
  const gpu::Vec3 centre{s.textureWidth / 2.0f, s.textureHeight / 2.0f, 0};
  g_Sprite->Draw(p->texture, &src, &centre, nullptr, p->colour);
}

void C_BaseLayer::DrawQuad() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  using gpu::BlendMode;
  using gpu::RenderState;
  // Pictures the sprite batcher holds go first, so the quads land over them in order;
  // the batcher's vertex format comes back afterwards for the pictures after the quads.
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  // The factors go back too: a back page drawn last would otherwise leave ONE over
  // INVSRCALPHA for every picture drawn after it.
  const RenderState factorStates[] = {RenderState::SrcBlend, RenderState::DestBlend, RenderState::SrcBlendAlpha,
                                      RenderState::DestBlendAlpha};
  uint32_t savedFactors[4];
  for (int i = 0; i < 4; ++i) savedFactors[i] = d->GetRenderState(factorStates[i]);
  d->SetRenderState(RenderState::SeparateAlphaBlendEnable, true);
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    // The old picture goes on opaque-premultiplied; the new one blends over it and adds
    // its coverage to the target's alpha.
    d->SetRenderState(RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, BlendMode::InvSrcAlpha);
    d->SetRenderState(RenderState::SrcBlendAlpha, BlendMode::One);
    d->SetRenderState(RenderState::DestBlendAlpha, back ? BlendMode::InvSrcAlpha : BlendMode::One);
    // Both quads lie at depth 0; clearing in between keeps the back one's depth from rejecting the
    // front one.
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    d->SetRenderState(RenderState::TextureFactor, p->colour);
    // The source alpha is the texture's times the page colour's: a texel at 255 on a page at alpha
    // 128 comes out at 128.
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
    if (p->texture) {
      d->SetTexture(0, p->texture);
      // The quad is scaled straight to image pixels, without extents or source rectangle, and x
      // and y go in without the half screen that Draw adds.
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(p->rotation, p->width * p->scaleX, p->height * p->scaleY, p->x - 0.5f,
                                           p->y - 0.5f, 0.0f));
      d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
      d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
      d->SetVertexFormat(gpu::Fvf::kColorTex);
      if (p->uvTransform == 1) {
        gpu::Matrix t = gpu::Matrix::Identity();
        t(0, 0) = p->uvScaleU;
        t(1, 1) = p->uvScaleV;
        t(2, 0) = p->uvOffsetU;  // count-2 transforms take (u, v, 1): the third row offsets
        t(2, 1) = p->uvOffsetV;
        d->SetTransform(gpu::TransformKind::Texture0, t);
        d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
      }
      if (g_QuadVertexBuffer) d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
      // Switched off again, or the offset would carry over to the next textures on this stage.
      if (p->uvTransform == 1)
        d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
    } else {
      d->SetTexture(0, nullptr);
    }
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  }
  d->SetRenderState(RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
  for (int i = 0; i < 4; ++i) d->SetRenderState(factorStates[i], savedFactors[i]);
}
