// C_SlideLayer: geometry, value, input and drawing of the slider.
#include "gfx2d/slide_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/globals.h"
#include "core/render_device.h"

namespace {

// A float to a whole number of pixels, truncated toward zero. Knob sizes and positions
// come from scripts; one that is not a number, or lies past the integers, must not turn
// into an arbitrary integer (the conversion itself is undefined then): it becomes 0 or
// the nearest end.
int32_t TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

// A size from outside: a negative or non-finite one counts as none.
float SaneSize(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// A page side in 16 bits, as the page stores it.
int16_t PageSide(float v) {
  const float t = std::trunc(v);
  if (!(t > 0)) return 0;  // NaN and negatives too
  return static_cast<int16_t>(std::min(t, 32767.0f));
}

void Quad(FrameVertex* out, float left, float top, float right, float bottom, uint32_t colour) {
  const float xs[6] = {left, right, left, left, right, right};
  const float ys[6] = {top, top, bottom, bottom, top, bottom};
  const float us[6] = {0, 1, 0, 0, 1, 1};
  const float vs[6] = {0, 0, 1, 1, 0, 1};
  for (int i = 0; i < 6; ++i) out[i] = {xs[i], ys[i], 0.0f, 1.0f, colour, us[i], vs[i]};
}

}  // namespace

C_SlideLayer::C_SlideLayer() {
  kind = kWindowSlider;
  text.clear();
}

C_SlideLayer::~C_SlideLayer() = default;

// ---- set-up ----

void C_SlideLayer::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag, int32_t) {
  // As for every window: one set up again follows no one, and leaves its parent's list
  // so that list never holds a window that may go.
  if (parent) UnbindFromParent(this, parent);
  parent = nullptr;
  popupText.clear();
  ClearPickupData();
  exists = 1;
  mouseEnabled = 1;
  kind = kindArg;
  const float s = g_LayoutScale;
  LayerPage* p = Front();
  p->width = PageSide(width);
  p->height = PageSide(height);
  p->scaleX = p->scaleY = s;
  p->x = x * s;
  p->y = y * s;
  parentOffsetX = p->x;
  parentOffsetY = p->y;
  draggable = drag;
  delete textTarget;
  textTarget = nullptr;
  SetAlpha(0, 0);
}

void C_SlideLayer::SetPicture(const char* file, const int32_t* sourceRect, int backPage) {
  LayerPage* p = Page(backPage);
  const int16_t w = p->width, h = p->height;
  const float x = p->x, y = p->y;
  C_WindowLayer::SetPicture(file, sourceRect, backPage);
  p = Page(backPage);
  p->width = w;
  p->height = h;
  p->scaleX = p->scaleY = g_LayoutScale;
  p->x = x;
  p->y = y;
}

void C_SlideLayer::SetRange(float knobW, float knobH, int32_t minimumArg, SlideAxis axis, int32_t maximumArg,
                            int32_t initial) {
  vertical = axis == SlideAxis::kVertical ? 1 : 0;
  knobWidth = SaneSize(knobW);
  knobHeight = SaneSize(knobH);
  const float s = g_LayoutScale;
  const LayerPage* p = Front();
  const float hw = p->width * p->scaleX / 2, hh = p->height * p->scaleY / 2;
  // Without a layout scale there is no design space to place the knob in.
  const float inv = s > 0 ? 1.0f / s : 0.0f;
  const float left = (p->x - hw) * inv, right = (p->x + hw) * inv;
  const float top = (p->y - hh) * inv, bottom = (p->y + hh) * inv;
  trackStartX = left + knobWidth / 2;
  trackStartY = top + knobHeight / 2;
  trackEndX = right - knobWidth / 2;
  trackEndY = bottom - knobHeight / 2;
  minimum = minimumArg;
  maximum = maximumArg;
  SetValue(initial);
}

void C_SlideLayer::SetValue(int32_t v) {
  // A range of one value (or a maximum below the minimum) has nowhere to move the knob
  // to: it stays at the start and the value is the minimum. Dividing by the span there
  // would give a ratio that is not a number.
  if (!HasSpan()) {
    value = minimum;
    ratio = 0;
    return;
  }
  value = std::clamp(v, minimum, maximum);
  ratio = static_cast<float>((static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum));
}

void C_SlideLayer::SetRatio(float r) {
  // Not a number counts as the start; a range of one value keeps the knob there.
  if (!(r >= 0.0f)) r = 0.0f;
  if (r > 1.0f) r = 1.0f;
  if (!HasSpan()) {
    value = minimum;
    ratio = 0;
    return;
  }
  ratio = r;
  // In 64 bits: the span of a range from the int32 ends does not fit in 32.
  const double span = static_cast<double>(maximum) - minimum;
  const int64_t offset = static_cast<int64_t>(std::trunc(static_cast<double>(r) * span));
  value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{minimum} + offset, minimum, maximum));
}

void C_SlideLayer::SetColours(uint32_t track, uint32_t trackActive, uint32_t knob, uint32_t knobActive) {
  trackColour = track;
  trackActiveColour = trackActive;
  knobColour = knob;
  knobActiveColour = knobActive;
}

void C_SlideLayer::SetReleaseCallback(LayerSceneHooks* scene, ClickOperation operation, int32_t id) {
  releaseOwner = scene;
  releaseCallback.operation = operation;
  releaseCallback.id = id;
}

// ---- geometry ----

void C_SlideLayer::KnobCentre(float* x, float* y) const {
  if (vertical) {
    *x = trackStartX + (trackEndX - trackStartX) / 2;
    *y = trackStartY + (trackEndY - trackStartY) * ratio;
  } else {
    *x = trackStartX + (trackEndX - trackStartX) * ratio;
    *y = trackStartY + (trackEndY - trackStartY) / 2;
  }
}

void C_SlideLayer::KnobRect(int32_t out[4]) const {
  float cx = 0, cy = 0;
  KnobCentre(&cx, &cy);
  const float s = g_LayoutScale;
  out[0] = TruncToInt((cx - knobWidth / 2) * s);
  out[1] = TruncToInt((cy - knobHeight / 2) * s);
  out[2] = TruncToInt((cx + knobWidth / 2) * s);
  out[3] = TruncToInt((cy + knobHeight / 2) * s);
}

// ---- input ----

int C_SlideLayer::HandleMouse(int) {
  // A slider switched off or not shown at all takes no mouse, as no layer does then.
  if (state == kSlideDisabled || !shown) return 0;
  int result = 0;
  const bool down = (g_MouseEvents & kLeftDownBit) != 0;
  const bool up = (g_MouseEvents & kLeftUpBit) != 0;
  int32_t knob[4];
  KnobRect(knob);
  const bool onKnob = knob[0] <= g_MouseX && g_MouseX <= knob[2] && knob[1] <= g_MouseY && g_MouseY <= knob[3];
  if (onKnob) {
    g_MouseOnControl = 1;
    if (down) {
      state = kSlideDragging;
      if (reportsHits) result = kMousePressed;
    } else if (up && state == kSlideDragging) {
      state = kSlideNormal;
    }
  }
  if (state != kSlideDragging) {
    if (!HitTest(g_MouseX, g_MouseY)) {
      leftGrabX = leftGrabY = 0;
      state = kSlideNormal;
      return result;
    }
    g_MouseOnControl = 1;
    if (down) {
      state = kSlidePressed;
      // One step toward the mouse per press, along the slider's axis.
      const int32_t mouse = vertical ? g_MouseY : g_MouseX;
      const int32_t before = vertical ? knob[1] : knob[0], after = vertical ? knob[3] : knob[2];
      const int step = mouse < before ? -1 : (mouse > after ? 1 : 0);
      const int64_t next = int64_t{value} + step;
      SetValue(static_cast<int32_t>(std::clamp<int64_t>(next, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max())));
      return reportsHits ? kMousePressed : result;
    }
    if (up) {
      const bool wasPressed = state == kSlidePressed;
      state = kSlideHover;
      if (wasPressed && releaseCallback.operation) releaseCallback.operation(releaseOwner, GetEventFile(0), GetEventLabel(0));
      return reportsHits ? result + kMouseReleased : result;
    }
    state = g_LeftButtonHeld ? kSlidePressed : kSlideHover;
    return result;
  }
  if (!g_LeftButtonHeld) state = kSlideNormal;
  return result;
}

int C_SlideLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  if (state == kSlideDragging) {
    const float s = g_LayoutScale;
    const float start = (vertical ? trackStartY : trackStartX) * s;
    const float end = (vertical ? trackEndY : trackEndX) * s;
    const float mouse = static_cast<float>(vertical ? g_MouseY : g_MouseX);
    // A knob that fills its track (the history bar with one entry) has no length to be
    // dragged along: the knob stays where it is rather than take a ratio of 0 / 0.
    if (end != start) SetRatio((mouse - start) / (end - start));
  }
  shownState = state;
  FollowParent();
  MoveChildren();
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

// ---- drawing ----

void C_SlideLayer::BuildQuads(int backPage, FrameVertex out[kSlideVertexCount]) {
  uint32_t track = trackColour, knob = knobColour;
  if (state == kSlideHover || state == kSlidePressed || state == 4) {
    track = trackActiveColour;
  } else if (state == 5 || state == kSlideDragging) {
    track = trackActiveColour;
    knob = knobActiveColour;
  }
  const LayerPage* p = Page(backPage);
  const float hw = p->width * p->scaleX / 2, hh = p->height * p->scaleY / 2;
  const float sx = static_cast<float>(g_ScreenWidth) / 2, sy = static_cast<float>(g_ScreenHeight) / 2;
  Quad(out, p->x - hw + sx, p->y - hh + sy, p->x + hw + sx, p->y + hh + sy, track);

  float cx = 0, cy = 0;
  KnobCentre(&cx, &cy);
  const float s = g_LayoutScale;
  const float dx = static_cast<float>(g_DesignWidth) / 2, dy = static_cast<float>(g_DesignHeight) / 2;
  const float l = cx - knobWidth / 2 + dx, t = cy - knobHeight / 2 + dy;
  const float r = cx + knobWidth / 2 + dx, b = cy + knobHeight / 2 + dy;
  // White under, black under all but the top-left unit, the face inside both: a light
  // top-left edge and a dark bottom-right one.
  Quad(out + 6, l * s, t * s, r * s, b * s, 0xFFFFFFFFu);
  Quad(out + 12, (l + 1) * s, (t + 1) * s, r * s, b * s, 0xFF000000u);
  Quad(out + 18, (l + 1) * s, (t + 1) * s, (r - 1) * s, (b - 1) * s, knob);
}

void C_SlideLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetVertexFormat(gpu::Fvf::kScreen);
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    FrameVertex v[kSlideVertexCount];
    BuildQuads(back, v);
    // The page's colour fades the whole slider, track and knob alike.
    d->SetRenderState(gpu::RenderState::TextureFactor, p->colour);
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Factor);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
    // The track is never textured; a picture textures the knob only.
    d->SetTexture(0, nullptr);
    d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, v, sizeof(FrameVertex));
    if (p->texture) d->SetTexture(0, p->texture);
    d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 6, v + 6, sizeof(FrameVertex));
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
    if (textTarget) DrawTextLayer(back ? 1 : 0);
  }
  d->SetVertexFormat(savedFvf);
}
