#include "gfx2d/base_layer.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/debug_output.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/layer_scene_hooks.h"
#include "platform/gpu/vertex_formats.h"

namespace {

int32_t g_layerSerial = 0;  // only grows over the whole run
LayerSceneHooks* g_layerScene = nullptr;

}  // namespace

void SetLayerScene(LayerSceneHooks* scene) { g_layerScene = scene; }
LayerSceneHooks* LayerScene() { return g_layerScene; }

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

void C_BaseLayer::StartPatchFade(const char* picture, int32_t x, int32_t y, uint32_t timeMs, int backPage) {
  // Stand-in until composed pictures and patch fades exist: only the fade's clock runs
  // (so state flags, waits and FinishAnimations behave); no texels are blended.
  LayerPage* p = Page(backPage);
  EndPatchFade(p);
  p->patchLeft = x;
  p->patchTop = y;
  p->patchMs = timeMs;
  p->patchStartMs = g_NowMs;
  p->patchRunning = 1;
  p->patchClockTaken = 0;
}

void C_BaseLayer::PatchFadeStep(float progress, int backPage) {
  // Stand-in until composed pictures and patch fades exist: the blend pass that writes the
  // overlay into the page's texture at this progress.
}

void C_BaseLayer::EndPatchFade(LayerPage* p) {
  if (p->patchOverlay) p->patchOverlay->Release();
  if (p->patchBackup) p->patchBackup->Release();
  p->patchOverlay = p->patchBackup = nullptr;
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
  PatchFadeStep(1.0f, backPage);
  EndPatchFade(p);
}

void C_BaseLayer::FinishAnimations() {
  UpdatePage(pageIndex, 1);
  UpdatePage(pageIndex ^ 1, 1);
}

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
  p->width = static_cast<int16_t>(s.imageWidth);
  p->height = static_cast<int16_t>(s.imageHeight);
  std::string mapName;
  if (!TouchMapNameFor(file, mapName) || !p->touchMap.Load(mapName.c_str())) p->touchMap.FreeBits();
  p->fromTextureCache = 1;
}

void C_BaseLayer::ReleaseTexture(int backPage) {
  LayerPage* p = Page(backPage);
  if (p->fromTextureCache) {
    if (p->name[0] && g_TextureFact) g_TextureFact->Release(p->name);
    p->texture = nullptr;
  } else if (p->texture) {
    p->texture->Release();
    p->texture = nullptr;
  }
  std::memset(p->name, 0, sizeof p->name);
  p->fromTextureCache = 0;
}

void C_BaseLayer::CreateSpriteFromTextureFact(int32_t builtinId, int backPage) {
  // Stand-in until composed pictures and patch fades exist: the built-in pictures are made
  // there; the page is left as it is.
}

gpu::Result C_BaseLayer::CreateSpriteInitTexture(int32_t width, int32_t height, int32_t, int backPage) {
  // Stand-in until composed pictures and patch fades exist: the blank render-target page
  // is made there.
  return gpu::kNotAvailable;
}

void C_BaseLayer::ComposePicture(const char* base, const char* overlay, int32_t x, int32_t y, int backPage) {
  // Stand-in until composed pictures exist: shows the base picture without the overlay.
  ReleaseTexture(backPage);
  SetPicture(base, nullptr, backPage);
}

float C_BaseLayer::ComposePictureParts(const char* base, const std::vector<std::string>&,
                                       const std::vector<std::pair<int32_t, int32_t>>&, int backPage) {
  // Stand-in until composed pictures exist: shows the base picture without its parts.
  ReleaseTexture(backPage);
  SetPicture(base, nullptr, backPage);
  return 0.0f;
}

// ---- drawing ----

void C_BaseLayer::Draw() {
  LayerPage* p = Front();
  if (!g_Sprite || !g_Sprite->InBatch() || !p->texture) return;
  const TexSizeInfo& s = p->Size();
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
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    d->SetRenderState(RenderState::TextureFactor, p->colour);
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
    if (p->texture) {
      d->SetTexture(0, p->texture);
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
