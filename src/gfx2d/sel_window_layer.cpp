// C_SelWindowLayer: lines, picking by mouse and keys, drawing, device reset; and the
// backdrop the scene draws behind the upper selection windows.
#include "gfx2d/sel_window_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"
#include "platform/window.h"

namespace {

constexpr const char* kHighlightPicture = "white.bmp";
// The hover bar: a translucent blue over the line.
constexpr uint32_t kHighlightFactor = 0x885275D4u;

// Truncated toward zero; a value that is not a number (or past the integers) does not
// become an arbitrary integer.
int32_t TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

void ClearDepth(gpu::Device* d) { d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0); }

void SetPageBlend(gpu::Device* d, bool back) {
  using gpu::BlendMode;
  // The back page adds onto what is there; the front page blends over it.
  d->SetRenderState(gpu::RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
  d->SetRenderState(gpu::RenderState::DestBlend, back ? BlendMode::One : BlendMode::InvSrcAlpha);
  d->SetRenderState(gpu::RenderState::SrcBlendAlpha, BlendMode::One);
  d->SetRenderState(gpu::RenderState::DestBlendAlpha, BlendMode::One);
}

void AlphaFromFactor(gpu::Device* d, uint32_t factor) {
  d->SetRenderState(gpu::RenderState::TextureFactor, factor);
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
}

void ColourFromFactor(gpu::Device* d) {
  d->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
  d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Factor);
}

// Texture x diffuse in both stages: what every other 2D draw expects to find.
void RestoreStage(gpu::Device* d) {
  d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
}

void DrawSharedQuad(gpu::Device* d) {
  if (!g_QuadVertexBuffer) return;
  d->SetVertexFormat(gpu::Fvf::kColorTex);
  d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
  d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
}

}  // namespace

C_SelWindowLayer::C_SelWindowLayer() {
  kind = kWindowSelect;
  text.clear();
  MakeHighlight();
}

C_SelWindowLayer::~C_SelWindowLayer() = default;

void C_SelWindowLayer::MakeHighlight() {
  highlight = std::make_unique<C_BaseCharaLayer>();
  highlight->SetPicture(kHighlightPicture, nullptr, 0);
}

// ---- lines ----

void C_SelWindowLayer::SetText(const char* t, int32_t length) {
  typingFinished = 0;
  enabled = 0;
  C_WindowLayer::SetText(t, length);
  choiceCount = text.empty() ? 0 : 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  hoverIndex = -1;
}

void C_SelWindowLayer::SetChoices(const std::vector<SelectChoice>& choices) {
  std::string joined;
  std::vector<std::string> targets;
  targets.reserve(choices.size());
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i) joined.push_back('\n');
    for (char c : choices[i].text) joined.push_back(c == '\n' ? ' ' : c);
    targets.push_back(choices[i].target);
  }
  SetText(joined.c_str(), 0);
  SetEventStrings(targets);
}

int32_t C_SelWindowLayer::GetResult() {
  const int32_t r = result;
  result = -1;
  return r;
}

void C_SelWindowLayer::SetJumpTarget(LayerSceneHooks* scene, ClickOperation operation) {
  jumpScene = scene;
  jumpOperation = operation;
}

int32_t C_SelWindowLayer::TextLeft() {
  return TruncToInt(Front()->x + textOffsetX - textWidth * g_LayoutScale / 2);
}

int32_t C_SelWindowLayer::TextRight() { return TruncToInt(TextLeft() + textWidth * g_LayoutScale); }

int32_t C_SelWindowLayer::TextTop() {
  return TruncToInt(Front()->y + textOffsetY - textHeight * g_LayoutScale / 2);
}

float C_SelWindowLayer::LinePitch() const { return static_cast<float>(fontSize + lineSpacing) * g_LayoutScale; }

int C_SelWindowLayer::LineAt(int32_t x, int32_t y) {
  if (x < TextLeft() || x > TextRight()) return -1;
  const float top = static_cast<float>(TextTop()), pitch = LinePitch();
  const float my = static_cast<float>(y);
  for (int i = 0; i < choiceCount; ++i)
    if (top + pitch * i <= my && my <= top + pitch * (i + 1)) return i;
  return -1;
}

// ---- input ----

int C_SelWindowLayer::HandleMouse(int pass) {
  if (!shown) return 0;
  if (parent) {
    Front()->x = parent->Front()->x + parentOffsetX;
    Front()->y = parent->Front()->y + parentOffsetY;
  }
  if (enabled) {
    hoverIndex = -1;
    const int line = LineAt(g_MouseX, g_MouseY);
    if (line >= 0) {
      g_MouseOnControl = 1;
      hoverIndex = line;
      // A press that is still held only highlights: a choice counts on the release over a
      // line (also one that came within the frame of its press), or on a key.
      const bool held = (g_MouseEvents & kLeftDownBit) && !LeftClickWithinFrame();
      const bool up = (g_MouseEvents & kLeftUpBit) != 0;
      if (!held && (up || confirmRequested)) {
        result = line;
        confirmRequested = 0;
        // A line the window has no target for (more lines than event strings) is chosen
        // without a jump: the result alone says what the player picked.
        if (jumpOperation && static_cast<size_t>(line) < eventStrings.size()) {
          enabled = 0;
          const std::string file = GetEventFile(line), label = GetEventLabel(line);
          // The jump may set this window up again; nothing of it is touched afterwards.
          jumpOperation(jumpScene, file.c_str(), label.c_str());
          return 0;
        }
      }
    }
  }
  if (hoverIndex >= 0) {
    confirmRequested = 0;
    return 0;
  }
  const int r = C_BaseCharaLayer::HandleMouse(pass);
  confirmRequested = 0;
  return r;
}

int C_SelWindowLayer::HandleKeys(const PadInput& input, const PadInput& previous) {
  if (!shown || !enabled || choiceCount <= 0) return 0;
  if (input.axis1Y != 0 && previous.axis1Y == 0) {
    if (input.axis1Y < 0) {
      if (hoverIndex > 0) --hoverIndex;
    } else if (hoverIndex < choiceCount - 1) {
      ++hoverIndex;
    }
    // The cursor goes onto the line, so the next mouse step finds it there. It moves
    // even when the line stayed at an end.
    const float s = g_LayoutScale;
    const float x = Front()->x + static_cast<float>(g_ScreenWidth / 2);
    const float y = TextTop() + LinePitch() * static_cast<float>(hoverIndex) + (fontSize + 2) * s / 2 +
                    static_cast<float>(g_ScreenHeight / 2);
    win::WarpCursor(TruncToInt(x), TruncToInt(y));
  }
  if ((input.button != 0 && previous.button == 0) || win::IsKeyHeld(win::kVkReturn)) confirmRequested = 1;
  return 0;
}

// ---- update ----

int C_SelWindowLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  if (leftDragging) {
    Front()->x = static_cast<float>(g_MouseX - leftGrabX);
    Front()->y = static_cast<float>(g_MouseY - leftGrabY);
    if (g_MouseEvents & kLeftUpBit) {
      leftDragging = 0;
      leftGrabX = leftGrabY = 0;
    }
  }
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

// ---- drawing ----

void C_SelWindowLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    SetPageBlend(d, back != 0);
    ClearDepth(d);
    AlphaFromFactor(d, p->colour);
    if (p->texture) {
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(p->rotation, p->width * p->scaleX, p->height * p->scaleY, p->x - 0.5f,
                                           p->y - 0.5f));
      d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
      d->SetTexture(0, p->texture);
      if (!frameVertices.empty() && frameVertexBuffer) {
        DrawFrameCells(d, p->Alpha(), p->colour);
      } else {
        DrawSharedQuad(d);
      }
    }
    RestoreStage(d);
    ClearDepth(d);
    DrawTextLayer(back ? 1 : 0);
  }
  if (hoverIndex >= 0 && enabled) DrawHighlight();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
}

void C_SelWindowLayer::DrawHighlight() {
  gpu::Device* d = g_Device;
  const float s = g_LayoutScale;
  const LayerPage* p = Front();
  AlphaFromFactor(d, kHighlightFactor);
  ColourFromFactor(d);
  d->SetTexture(0, highlight ? highlight->Front()->texture : nullptr);
  const float barHeight = (fontSize + 2) * s;
  d->SetTransform(gpu::TransformKind::World,
                  RotateScaleTranslate(p->rotation, textWidth * s, barHeight, p->x + textOffsetX,
                                       TextTop() + LinePitch() * static_cast<float>(hoverIndex) + barHeight / 2));
  d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
  DrawSharedQuad(d);
  RestoreStage(d);
}

void DrawWindowBackdrop(C_BaseLayer* layer, gpu::Texture* white) {
  gpu::Device* d = g_Device;
  if (!layer || !d || !white) return;
  const uint32_t savedFvf = d->GetVertexFormat();
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = layer->Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    SetPageBlend(d, back != 0);
    ClearDepth(d);
    // Black at half the window's alpha, so the screen darkens as the window fades in.
    AlphaFromFactor(d, (p->Alpha() / 2) << 24);
    ColourFromFactor(d);
    d->SetTexture(0, white);
    d->SetTransform(gpu::TransformKind::World,
                    RotateScaleTranslate(p->rotation, static_cast<float>(g_ScreenWidth),
                                         static_cast<float>(g_ScreenHeight), -0.5f, -0.5f));
    d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
    DrawSharedQuad(d);
  }
  // Both stages back to texture x diffuse: the windows drawn next tint by the diffuse
  // colour, not by a black factor left behind.
  RestoreStage(d);
  d->SetVertexFormat(savedFvf);
}

// ---- device reset ----

void C_SelWindowLayer::ReleaseDeviceObjects() {
  if (!textTarget) return;
  savedEnabled = enabled;
  savedText = text;
  savedEventStrings = eventStrings;
  C_WindowLayer::ReleaseDeviceObjects();
  highlight.reset();
}

void C_SelWindowLayer::RestoreDeviceObjects() {
  if (!deviceObjectsReleased) return;
  C_WindowLayer::RestoreDeviceObjects();
  // The lines stay as they were counted; only the typing starts again.
  if (!savedText.empty()) C_WindowLayer::SetText(savedText.c_str(), 0);
  eventStrings = savedEventStrings;
  enabled = savedEnabled;
  MakeHighlight();
  savedText.clear();
  savedEventStrings.clear();
}
