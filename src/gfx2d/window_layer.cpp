// C_WindowLayer: set-up, geometry, the nine-cell frame, drawing, show and hide, device
// objects. The typewriter is in window_typewriter.cpp.
#include "gfx2d/window_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text_helpers.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_2d_target.h"

const char* const kWaitCursorPictures[kWaitCursorCount] = {"cur0.png", "cur1.png", "cur10.png", "cur11.png",
                                                           "cur12.png"};

namespace {


// Stage 0 alpha = texture alpha x texture factor, for the draws that tint by the factor.
void AlphaFromFactor(gpu::Device* d, uint32_t factor) {
  d->SetRenderState(gpu::RenderState::TextureFactor, factor);
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
}

void AlphaFromDiffuse(gpu::Device* d) {
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
}

void ClearDepth(gpu::Device* d) { d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0); }

// A page size in 16 bits, as the page stores it.
int16_t PageSide(float v) {
  const float t = std::trunc(v);
  if (!(t > 0)) return 0;  // NaN and negatives too
  return static_cast<int16_t>(std::min(t, 32767.0f));
}

}  // namespace

C_WindowLayer::C_WindowLayer() = default;

C_WindowLayer::~C_WindowLayer() {
  // Bound windows are unbound here, so a window destroyed before its partner leaves no
  // dangling pointer behind in either direction.
  for (C_WindowLayer* c : children)
    if (c && c->parent == this) c->parent = nullptr;
  children.clear();
  if (parent) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
  }
  frameVertices.clear();
  ReleaseGlyphTextures();
  if (frameVertexBuffer) frameVertexBuffer->Release();
  frameVertexBuffer = nullptr;
  DeleteTextTarget();
  DeleteWaitCursors();
}

void C_WindowLayer::DeleteTextTarget() {
  delete textTarget;  // gives its render target and depth surface back
  textTarget = nullptr;
}

void C_WindowLayer::ReleaseGlyphTextures() {
  if (glyphTexture) glyphTexture->Release();
  glyphTexture = nullptr;
  glyphSide = glyphCellsAcross = glyphCellCount = glyphCellsUsed = 0;
  glyphCells.clear();
}

void C_WindowLayer::DeleteWaitCursors() {
  delete[] waitCursors;
  waitCursors = nullptr;
}

// ---- set-up ----

void C_WindowLayer::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                              int32_t) {
  // A window set up again follows no parent; it leaves the parent's list as well, so the
  // parent holds no entry that could outlive the window.
  if (parent) UnbindFromParent(this, parent);
  parent = nullptr;
  charIndex = -1;
  text.clear();
  popupText.clear();
  pickupPictures.clear();
  pickupExtras.clear();
  pickupTexts.clear();
  clickCallback = ClickCallback{};
  AttachScene(owner);  // empties the event strings
  exists = 1;
  mouseEnabled = 1;
  kind = kindArg;
  isCurrentWindow = 0;
  defaultTextSettings = 1;
  clickCommands.clear();

  LayerPage* p = Front();
  p->width = PageSide(width);
  p->height = PageSide(height);
  // The page is drawn width x height design pixels large at the layout scale. A window
  // less than a pixel wide has page size 0; its scale is then the layout scale alone
  // (it draws nothing either way) rather than a division by zero.
  p->scaleX = p->width > 0 ? width * (g_LayoutScale / p->width) : g_LayoutScale;
  p->scaleY = p->height > 0 ? height * (g_LayoutScale / p->height) : g_LayoutScale;
  p->x = g_LayoutScale * x;
  p->y = g_LayoutScale * y;
  parentOffsetX = p->x;
  parentOffsetY = p->y;
  draggable = drag;

  if (std::strstr(p->name, "win_h.png")) {
    LayOutFrame(kFrameBorder);
    if (frameVertexBuffer) frameVertexBuffer->Release();
    frameVertexBuffer = nullptr;
    if (g_Device &&
        gpu::Succeeded(g_Device->CreateVertexBuffer(kFrameVertexCount * sizeof(FrameVertex), 0, gpu::Pool::Managed,
                                                    &frameVertexBuffer)))
      FillFrameBuffer();
  } else {
    if (frameVertexBuffer) frameVertexBuffer->Release();
    frameVertexBuffer = nullptr;
    frameVertices.clear();
  }

  DeleteTextTarget();

  DeleteWaitCursors();
  if (kind == kWindowMessage) {
    defaultTextSettings = 0;
    waitCursors = new C_Sprite[kWaitCursorCount];
    for (int i = 0; i < kWaitCursorCount; ++i) {
      // The texture cache finds the picture in the packages or the loose files by its
      // bare name; a resolved disk path would be refused there as a name from outside.
      waitCursors[i].SetTexture(kWaitCursorPictures[i]);
      waitCursors[i].scaleX = waitCursors[i].scaleY = g_LayoutScale;
    }
  }
  p->colour = 0x00FFFFFF;
}

void C_WindowLayer::LayOutFrame(float centreInset) {
  LayerPage* p = Front();
  // The same screen position every page quad has: the screen centre plus the page's x
  // and y, so the frame and the window's text stay together whatever the screen's aspect.
  const float w = p->width * p->scaleX, h = p->height * p->scaleY;
  const float L = p->x - w / 2 + static_cast<float>(g_ScreenWidth / 2);
  const float T = p->y - h / 2 + static_cast<float>(g_ScreenHeight / 2);
  const float R = L + w, B = T + h;
  const float b = kFrameBorder;
  // Inner edges of the border cells. A window 48 pixels or less across leaves no room
  // between them: the cells that would lie there get no width instead of turning inside
  // out over the corners.
  const float xi0 = L + b, xi1 = std::max(R - b, L + b);
  const float yi0 = T + b, yi1 = std::max(B - b, T + b);
  const float ci = centreInset;
  const float cx0 = L + ci, cx1 = std::max(R - ci, L + ci), cy0 = T + ci, cy1 = std::max(B - ci, T + ci);
  const float k = 1.0f / 63.0f;
  struct Cell {
    float xa, xb, ya, yb, ua, ub, va, vb;
  };
  const Cell cells[9] = {
      {cx0, cx1, cy0, cy1, 28 * k, 36 * k, 28 * k, 36 * k},  // centre
      {L, xi0, T, yi0, 0, 23 * k, 0, 23 * k},                // top left
      {R - b, R, T, yi0, 40 * k, 1, 0, 23 * k},              // top right
      {L, xi0, B - b, B, 0, 23 * k, 40 * k, 1},              // bottom left
      {R - b, R, B - b, B, 40 * k, 1, 40 * k, 1},            // bottom right
      {xi0, xi1, T, yi0, 24 * k, 39 * k, 0, 23 * k},         // top edge
      {xi0, xi1, B - b, B, 24 * k, 39 * k, 40 * k, 1},       // bottom edge
      {L, xi0, yi0, yi1, 0, 23 * k, 24 * k, 39 * k},         // left edge
      {R - b, R, yi0, yi1, 40 * k, 1, 24 * k, 39 * k},       // right edge
  };
  frameVertices.clear();
  frameVertices.reserve(kFrameVertexCount);
  for (const Cell& c : cells) {
    const float xs[6] = {c.xa, c.xb, c.xa, c.xa, c.xb, c.xb};
    const float ys[6] = {c.ya, c.ya, c.yb, c.yb, c.ya, c.yb};
    const float us[6] = {c.ua, c.ub, c.ua, c.ua, c.ub, c.ub};
    const float vs[6] = {c.va, c.va, c.vb, c.vb, c.va, c.vb};
    for (int i = 0; i < 6; ++i) frameVertices.push_back({xs[i], ys[i], 0.0f, 1.0f, 0xFFFFFFFF, us[i], vs[i]});
  }
}

void C_WindowLayer::DrawFrameCells(gpu::Device* d, uint32_t pageAlpha, uint32_t factor) {
  d->SetVertexFormat(gpu::Fvf::kScreen);
  d->SetStreamSource(frameVertexBuffer, 0, sizeof(FrameVertex));
  const uint32_t centreAlpha = (frameVertices[0].diffuse >> 24) * pageAlpha / 255;
  d->SetRenderState(gpu::RenderState::TextureFactor, (centreAlpha << 24) | (factor & 0x00FFFFFFu));
  d->DrawPrimitive(gpu::PrimitiveType::TriangleList, 0, 2);
  d->SetRenderState(gpu::RenderState::TextureFactor, factor);
  d->DrawPrimitive(gpu::PrimitiveType::TriangleList, 6, 16);
}

void C_WindowLayer::FillFrameBuffer() {
  if (!frameVertexBuffer || frameVertices.empty()) return;
  void* dst = nullptr;
  const uint32_t bytes = static_cast<uint32_t>(frameVertices.size() * sizeof(FrameVertex));
  if (bytes > frameVertexBuffer->GetSize()) return;
  if (gpu::Failed(frameVertexBuffer->Lock(0, bytes, &dst, 0)) || !dst) return;
  std::memcpy(dst, frameVertices.data(), bytes);
  frameVertexBuffer->Unlock();
}

// ---- show, hide, fades ----

void C_WindowLayer::SetAlpha(uint8_t alpha, int backPage) {
  LayerPage* p = Page(backPage);
  p->colour = (p->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

void C_WindowLayer::Show(int32_t fadeMs) {
  exists = 1;
  shown = 1;
  Front()->enabled = 1;
  if (fadeMs > 0) {
    SetAlpha(0, 0);
    FadeAlpha(255, fadeMs, 0);
    FadeAlpha(0, fadeMs, 1);
  } else {
    Front()->colour = 0xFFFFFFFF;
    SetAlpha(0, 1);
    Page(1)->enabled = 0;
  }
}

// A negative time from a script is a fade of no length, not one of four billion ms.
void C_WindowLayer::Hide(int32_t fadeMs) { FadeAlpha(0, static_cast<uint32_t>(std::max(0, fadeMs)), 0); }

void C_WindowLayer::ComputeStateFlags() {
  stateFlags = MotionStateFlags(Front()->motion);
  if (IsTyping()) stateFlags |= 8;
}

// ---- device objects ----

void C_WindowLayer::ReleaseDeviceObjects() {
  if (!textTarget) return;
  DeleteTextTarget();
  deviceObjectsReleased = 1;
}

void C_WindowLayer::RestoreDeviceObjects() {
  if (!deviceObjectsReleased) return;
  MakeTextTarget();
  ClearTextTarget();
  deviceObjectsReleased = 0;
}

// ---- drawing ----

void C_WindowLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  // Pictures the sprite batcher holds go first, so the window lands over them in order.
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || (p->colour >> 24) == 0) continue;
    using gpu::BlendMode;
    d->SetRenderState(gpu::RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
    d->SetRenderState(gpu::RenderState::DestBlend, BlendMode::InvSrcAlpha);
    d->SetRenderState(gpu::RenderState::SrcBlendAlpha, BlendMode::One);
    d->SetRenderState(gpu::RenderState::DestBlendAlpha, back ? BlendMode::InvSrcAlpha : BlendMode::One);
    ClearDepth(d);
    AlphaFromFactor(d, p->colour);
    if (p->texture) {
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(p->rotation, p->width * p->scaleX, p->height * p->scaleY, p->x - 0.5f,
                                           p->y - 0.5f));
      d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
      d->SetTexture(0, p->texture);
      if (!frameVertices.empty() && frameVertexBuffer) {
        // The window may have moved: a draggable one lays its frame out again.
        if (draggable == 1) {
          LayOutFrame(8.0f);
          FillFrameBuffer();
        }
        DrawFrameCells(d, p->Alpha(), p->colour);
      } else if (g_QuadVertexBuffer) {
        d->SetVertexFormat(gpu::Fvf::kColorTex);
        d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
        if (p->uvTransform == 1) {
          gpu::Matrix t = gpu::Matrix::Identity();
          t(0, 0) = p->uvScaleU;
          t(1, 1) = p->uvScaleV;
          t(2, 0) = p->uvOffsetU;  // count-2 transforms take (u, v, 1): the third row offsets
          t(2, 1) = p->uvOffsetV;
          d->SetTransform(gpu::TransformKind::Texture0, t);
          d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
        }
        d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
        if (p->uvTransform == 1)
          d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
      }
    } else {
      d->SetTexture(0, nullptr);
    }
    AlphaFromDiffuse(d);
    if (textTarget) {
      ClearDepth(d);
      DrawTextLayer(back ? 1 : 0);
    }
  }
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
}

void C_WindowLayer::DrawTextLayer(uint8_t backPage) {
  gpu::Device* d = g_Device;
  if (!d) return;
  LayerPage* p = Page(backPage == 1 ? 1 : 0);
  uint32_t factor = p->colour;
  const LayerSceneHooks* scene = LayerScene();
  const bool menuCall = scene && scene->MenuCallOpen();
  // A running menu event tints every window's text and cursor red.
  if (menuCall) factor = (p->colour & 0xFFFF3333u) | 0x00FF3333u;
  AlphaFromFactor(d, factor);
  d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);

  // The cursor tells the player the script waits for a click.
  const bool waiting = scene && scene->EventState() == kEventWaiting;
  if (kind == kWindowMessage && charIndex < 0 && waiting && waitCursors && isCurrentWindow) {
    int n = 0;
    if (menuCall) {
      n = ((g_TotalMs >> 7) & 3) + 1;
      if (n == 4) n = 2;
    }
    C_Sprite& c = waitCursors[n];
    if (c.texture && g_QuadVertexBuffer) {
      ClearDepth(d);
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(c.rotation, c.width * c.scaleX, c.height * c.scaleY, c.offsetX, c.offsetY));
      d->SetTexture(0, c.texture);
      d->SetVertexFormat(gpu::Fvf::kColorTex);
      d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
      d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
    }
  }

  if (!textTarget || !textTarget->texture || !g_QuadVertexBuffer) return;
  d->SetTransform(gpu::TransformKind::World,
                  RotateScaleTranslate(p->rotation, textWidth * g_LayoutScale + 1, textHeight * g_LayoutScale + 1,
                                       textOffsetX + p->x, textOffsetY + p->y));
  d->SetTexture(0, textTarget->texture);
  d->SetVertexFormat(gpu::Fvf::kColorTex);
  d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
  // Twice: partly transparent glyph edges come out denser.
  d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
  d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
}
