// C_ButtonLayer: set-up, the strip's frames, the mouse, the click and the strip draw
// that the check button shares.
#include "gfx2d/button_layer.h"

#include <bit>
#include <cstring>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"

// ---- the strip ----

StripFrame ButtonStripFrame(int32_t frameCount, uint8_t minimum, int32_t drawnState) {
  const int s = drawnState < 0 ? 0 : drawnState > 4 ? 4 : drawnState;
  switch (frameCount) {
    case 5:
      return {0.2f, 0.2f * s};
    case 4: {
      // Pressed and clicked share the last frame.
      static const float offsets[5] = {0.0f, 0.25f, 0.5f, 0.75f, 0.75f};
      return {0.25f, offsets[s]};
    }
    case 3: {
      // Disabled, normal, and one frame for every active state.
      static const float offsets[5] = {0.0f, 0.3333f, 0.6666f, 0.6666f, 0.6666f};
      return {std::bit_cast<float>(0x3eaaaa9fu), offsets[s]};
    }
    case 2:
      // Inactive and active; a "minimum" strip keeps its samples off the middle seam.
      if (minimum) return {0.49f, s >= kButtonHover ? 0.51f : 0.0f};
      return {0.5f, s >= kButtonHover ? 0.5f : 0.0f};
    default:
      return {1.0f, 0.0f};
  }
}

C_ControlStrip::~C_ControlStrip() {
  if (white_ && g_TextureFact) g_TextureFact->Release(kControlWhitePicture);
}

gpu::Texture* C_ControlStrip::White() {
  // One try: a missing white picture is not looked for again on every frame.
  if (!whiteTried_ && g_TextureFact) {
    whiteTried_ = true;
    TexEntry* e = g_TextureFact->Acquire(kControlWhitePicture, 1);
    white_ = e ? e->texture : nullptr;
  }
  return white_;
}

void C_ControlStrip::LayOut(C_WindowLayer* w, int32_t kind, float width, float height, float x, float y,
                            uint8_t drag) {
  if (w->parent) C_WindowLayer::UnbindFromParent(w, w->parent);
  w->parent = nullptr;
  w->popupText.clear();
  w->ClearPickupData();
  w->clickCallback = ClickCallback{};
  w->AttachScene(w->owner);  // empties the event strings
  w->exists = 1;
  w->mouseEnabled = 1;
  w->kind = kind;
  LayerPage* p = w->Front();
  float pw = 0, ph = 0;
  PictureSize(p, &pw, &ph);
  if (p->width <= 0 || p->height <= 0) {
    p->width = static_cast<int16_t>(pw);
    p->height = static_cast<int16_t>(ph);
  }
  p->scaleX = g_LayoutScale * width / pw;
  p->scaleY = g_LayoutScale * height / ph;
  p->x = g_LayoutScale * x;
  p->y = g_LayoutScale * y;
  w->parentOffsetX = p->x;
  w->parentOffsetY = p->y;
  w->draggable = drag;
  delete w->textTarget;
  w->textTarget = nullptr;
  w->SetAlpha(0, 0);
}

void C_ControlStrip::PictureSize(const LayerPage* page, float* width, float* height) {
  *width = page->width;
  *height = page->height;
  if (page->width > 0 && page->height > 0) return;
  // A control without a picture is drawn with the white picture, so it takes that
  // picture's size; dividing the window size by a missing picture's size of 0 would give
  // it infinite scales. The cache knows the size once the picture was read, and gives
  // its default size before.
  TexSizeInfo white;
  if (g_TextureFact) g_TextureFact->GetInfo(kControlWhitePicture, &white);
  *width = white.imageWidth > 0 ? white.imageWidth : 1;
  *height = white.imageHeight > 0 ? white.imageHeight : 1;
}

bool C_ControlStrip::BeginPage(LayerPage* p, bool back) {
  gpu::Device* d = g_Device;
  if (!p->enabled || p->Alpha() == 0) return false;
  using gpu::BlendMode;
  d->SetRenderState(gpu::RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
  d->SetRenderState(gpu::RenderState::DestBlend, BlendMode::InvSrcAlpha);
  d->SetRenderState(gpu::RenderState::SrcBlendAlpha, BlendMode::One);
  d->SetRenderState(gpu::RenderState::DestBlendAlpha, back ? BlendMode::InvSrcAlpha : BlendMode::One);
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  // The page colour reaches the alpha only: a control fades with its page, and its
  // picture keeps its own colours whatever tint the page holds.
  d->SetRenderState(gpu::RenderState::TextureFactor, p->colour);
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
  float w = 0, h = 0;
  PictureSize(p, &w, &h);
  d->SetTransform(gpu::TransformKind::World,
                  RotateScaleTranslate(p->rotation, w * p->scaleX, h * p->scaleY, p->x - 0.5f, p->y - 0.5f));
  d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
  d->SetVertexFormat(gpu::Fvf::kColorTex);
  if (g_QuadVertexBuffer) d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
  return true;
}

void C_ControlStrip::DrawQuad(LayerPage* p, const StripFrame& frame) {
  gpu::Device* d = g_Device;
  if (p->texture) {
    p->uvScaleU = frame.uScale;
    p->uvScaleV = 1.0f;
    p->uvOffsetU = frame.uOffset;
    p->uvOffsetV = 0.0f;
    gpu::Matrix t = gpu::Matrix::Identity();
    t(0, 0) = p->uvScaleU;
    t(1, 1) = p->uvScaleV;
    t(2, 0) = p->uvOffsetU;  // count-2 transforms take (u, v, 1): the third row offsets
    t(2, 1) = p->uvOffsetV;
    d->SetTransform(gpu::TransformKind::Texture0, t);
    d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
    d->SetTexture(0, p->texture);
  } else {
    d->SetTexture(0, White());
  }
  if (g_QuadVertexBuffer) d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
  d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
}

void C_ControlStrip::EndPage() {
  g_Device->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  g_Device->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
}

// ---- C_ButtonLayer ----

C_ButtonLayer::C_ButtonLayer() {
  kind = kWindowButton;
  text.clear();
}

void C_ButtonLayer::SetPicture(const char* file, const int32_t* sourceRect, int backPage) {
  C_BaseLayer::SetPicture(file, sourceRect, backPage);
  const char* name = Page(backPage)->name;
  frameCount = 5;
  if (const char* sep = std::strstr(name, "_sep"); sep && sep[4] >= '1' && sep[4] <= '4') frameCount = sep[4] - '0';
  minimum = std::strstr(name, "minimum") ? 1 : 0;
  const LayerPage* p = Page(backPage);
  frameWidth = (p->imageRect[2] - p->imageRect[0] + 1) / frameCount;
}

void C_ButtonLayer::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                              int32_t) {
  C_ControlStrip::LayOut(this, kindArg, width, height, x, y, drag);
  LayerPage* p = Front();

  shown = 1;
  text.clear();
  charIndex = -1;
  toggle = 0;
  callbackSuppressed = 0;
  clickCommands.clear();
  // The message window's skip and auto buttons are known by their pictures.
  if (std::strstr(p->name, "winBtnSkip.png") || std::strstr(p->name, "winBtnAuto.png")) toggle = 1;
}

bool C_ButtonLayer::HitTest(int32_t mouseX, int32_t mouseY) {
  const LayerPage* p = Front();
  const float hw = p->width * p->scaleX / 2, hh = p->height * p->scaleY / 2;
  float top = p->y - hh, bottom = p->y + hh;
  // The character-select strip draws its button in the middle of a taller picture.
  if (std::strstr(p->name, "btn_sep2_selchara")) {
    top += 57 * g_LayoutScale;
    bottom -= 66 * g_LayoutScale;
  }
  const float mx = static_cast<float>(mouseX), my = static_cast<float>(mouseY);
  return p->x - hw <= mx && mx <= p->x + hw && top <= my && my <= bottom;
}

void C_ButtonLayer::ClickNow() {
  state = kButtonClicked;
  flashMs = 1;
  if (clickCallback.operation && callbackSuppressed == 0)
    clickCallback.operation(owner, GetEventFile(0), GetEventLabel(0));
  if (!clickCommands.empty()) RunClickCommands();
}

void C_ButtonLayer::Click() {
  if (state == kButtonDisabled) return;
  ClickNow();
}

int C_ButtonLayer::HandleMouse(int pass) {
  if (state == kButtonDisabled) return 0;
  HoverPopup();
  if (!HitTest(g_MouseX, g_MouseY)) {
    // A press carried out of the button is lost here: its release elsewhere clicks
    // nothing.
    state = kButtonNormal;
    leftGrabX = leftGrabY = 0;
    return 0;
  }
  g_MouseOnControl = 1;
  // A press another layer of the group has taken is not this button's.
  if ((g_MouseEvents & kLeftDownBit) && pass == 0) {
    state = kButtonPressed;
    // A press released within the same frame goes on to its release below: waiting for
    // a release that has already come would lose the click.
    if (!LeftClickWithinFrame()) return reportsHits ? kMousePressed : 0;
  }
  if (!(g_MouseEvents & kLeftUpBit)) {
    if (!(state == kButtonPressed && g_LeftButtonHeld)) state = kButtonHover;
    // The mouse has just come onto the button: its mouse-over target runs once.
    if (shownState != kButtonHover && state == kButtonHover && clickCallback.operation && callbackSuppressed == 0 &&
        !ownEvent.empty())
      clickCallback.operation(owner, GetOwnEventFile(), GetOwnEventLabel());
    return 0;
  }
  if (state == kButtonPressed)
    ClickNow();
  else
    state = kButtonHover;
  return reportsHits ? kMouseReleased : 0;
}

int C_ButtonLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  if (flashMs > 0) {
    flashMs -= g_FrameMs;
    shownState = kButtonClicked;
  } else {
    shownState = state;
  }
  drawnChanged = DrawnState() != drawnAfterUpdate;
  drawnAfterUpdate = DrawnState();
  FollowParent();
  MoveChildren();
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

bool C_ButtonLayer::AtRest() const {
  // A flash still to end, or a state the next update will show, changes the picture; the
  // clicked frame gives way to the hover frame at the next mouse step, moved or not.
  return flashMs <= 0 && shownState == state && shownState != kButtonClicked && !drawnChanged &&
         C_WindowLayer::AtRest();
}

void C_ButtonLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  // Pictures the sprite batcher holds go first, so the button lands over them in order.
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  const StripFrame frame = ButtonStripFrame(frameCount, minimum, DrawnState());
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!C_ControlStrip::BeginPage(p, back == 1)) continue;
    strip_.DrawQuad(p, frame);
    C_ControlStrip::EndPage();
    if (textTarget) DrawTextLayer(back ? 1 : 0);
  }
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
}
