// C_HistoryWindowLayer: the backlog window, its scroll bar, voice buttons and rows.
#include "gfx2d/history_window_layer.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "gfx2d/layer_2d_target.h"

namespace {

constexpr uint32_t kWheelBit = 0x200;  // of g_MouseEvents: the wheel turned this frame
// The face the rows are typed in (ＭＳ ゴシック).
const char* const kRowFace = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";
// Rows stand 166 design pixels apart from 250 above the centre; each entry's voice
// button sits 66 above its row's centre.
constexpr float kRowPitch = 166.0f, kFirstRowY = -250.0f, kVoiceAboveRow = 66.0f;

void ClearDepth(gpu::Device* d) { d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0); }

}  // namespace

// ---- construction ----

C_HistoryWindowLayer::C_HistoryWindowLayer() {
  scrollBar = new HistoryScrollBar();
  for (auto& b : voiceButtons) b = new HistoryVoiceButton();
  for (auto& r : rows) r = new C_WindowLayer();
  C_HistoryWindowLayer::Init();
}

C_HistoryWindowLayer::~C_HistoryWindowLayer() {
  // Each child leaves this window's list as it goes.
  delete scrollBar;
  for (auto* b : voiceButtons) delete b;
  for (auto* r : rows) delete r;
}

void C_HistoryWindowLayer::BindOnce(C_WindowLayer* child) {
  if (child->parent == this && std::find(children.begin(), children.end(), child) != children.end()) return;
  BindToParent(child, this);
}

void C_HistoryWindowLayer::Init() {
  const float W = static_cast<float>(g_DesignWidth), H = static_cast<float>(g_DesignHeight), s = g_LayoutScale;
  scrollBarGeometry[0] = 32;
  scrollBarGeometry[1] = H - 48;
  scrollBarGeometry[2] = W / 2 - 38;
  scrollBarGeometry[3] = 0;
  scrollBar->SetWindow(kWindowSlider, scrollBarGeometry[0], scrollBarGeometry[1], scrollBarGeometry[2],
                       scrollBarGeometry[3], 0, 0);
  knobSize[0] = 32;
  knobSize[1] = H - 48;
  scrollBar->SetRange(knobSize[0], knobSize[1], 0, SlideAxis::kVertical, 0, 0);
  scrollBar->SetColours(0x12000000, 0x40FFFFFF, 0xFF4069B4, 0xFF8EA9DA);
  BindOnce(scrollBar);

  for (int k = 0; k < kRows; ++k) {
    HistoryVoiceButton* b = voiceButtons[k];
    b->SetPicture("soundBtn00.png", nullptr, 0);
    b->SetWindow(kWindowButton, 32, 30, -470, 40.0f * k - 350, 0, 0);
    b->shown = 0;
    BindOnce(b);
  }
  for (int k = 0; k < kRows; ++k) {
    C_WindowLayer* r = rows[k];
    r->SetWindow(kWindowPlain, 850, 160, 0, 0, 0, 0);
    r->Front()->x = 0;
    r->Front()->y = s * (kRowPitch * k + kFirstRowY);
    r->SetTextArea(0, 0, 850, 160);
    r->SetFont(0, 26, kRowFace, 400);
    r->secondsPerChar = 0;  // a backlog entry appears at once
    BindOnce(r);
  }
}

// ---- rows and voice buttons ----

void C_HistoryWindowLayer::FillRows() {
  const int n = HistoryCount();
  if (n == 0 || scrollPos < 0) return;
  const auto& texts = history->HistoryTexts();
  int at = std::min(scrollPos, n - 1);
  for (int k = 0; k < rowCount && k < kRows; ++k, ++at) rows[k]->SetText(at < n ? texts[at].c_str() : "", 0);
}

void C_HistoryWindowLayer::LayoutVoiceButtons() {
  for (auto* b : voiceButtons) b->shown = 0;
  if (!history || scrollPos < 0) return;
  const auto& voices = history->HistoryVoices();
  const float s = g_LayoutScale;
  for (int i = 0; i < kRows; ++i) {
    const size_t at = static_cast<size_t>(scrollPos) + i;
    if (at >= voices.size()) break;
    if (voices[at].empty()) continue;
    voiceButtons[i]->shown = 1;
    voiceButtons[i]->Front()->y = s * (kRowPitch * i + kFirstRowY - kVoiceAboveRow);
  }
}

void C_HistoryWindowLayer::ScrollToNewest() {
  // With no entry the first row still stands on entry 0: a position of -1 would be read
  // back as a voice tag index by the buttons.
  scrollPos = std::max(0, HistoryCount() - 1);
  FillRows();
}

// ---- frame ----

int C_HistoryWindowLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  LayerPage* front = Front();
  if (opened) {
    if (scrollBar->GetResult() != scrollPos) {
      scrollPos = scrollBar->GetResult();
      FillRows();
    }
    // Wheel up shows older entries, wheel down newer ones.
    const int n = HistoryCount();
    bool stepped = false;
    if (g_WheelSteps >= 1 && scrollPos > 0) {
      --scrollPos;
      stepped = true;
    } else if (g_WheelSteps < 0 && scrollPos < n - 1) {
      ++scrollPos;
      stepped = true;
    }
    if (stepped) {
      FillRows();
      scrollBar->SetValue(scrollPos);
    }
  } else if (front->motion.fadeRunning != 1 && front->Alpha() == 0xFF) {
    opened = 1;
  }

  FollowLeftDrag();

  stateFlags = 0;
  ComputeStateFlags();

  for (auto* r : rows) r->Tick();
  if (opened || front->Alpha() > 0) scrollBar->Tick();
  LayoutVoiceButtons();
  for (auto* b : voiceButtons) b->Tick();
  // The scroll bar has no fade of its own: it goes with the window.
  if (front->Alpha() == 0) scrollBar->SetAlpha(0, 0);
  return stateFlags;
}

bool C_HistoryWindowLayer::AtRest() const {
  if (!C_WindowLayer::AtRest() || !scrollBar->AtRest()) return false;
  for (const auto* b : voiceButtons)
    if (!b->AtRest()) return false;
  for (const auto* r : rows)
    if (!r->AtRest()) return false;
  return true;
}

// ---- mouse ----

int C_HistoryWindowLayer::HandleMouse(int) {
  int scroll = 0;
  if (IsShown()) {
    scroll = scrollBar->HandleMouse(0);
    if (scrollBar->GetResult() != scrollPos) {
      scrollPos = scrollBar->GetResult();
      FillRows();
    }
    if (scroll == 0) {
      LayoutVoiceButtons();
      for (int i = 0; i < kRows; ++i) {
        // A button takes the mouse wherever its page lies, shown or not: only the buttons
        // of entries with a voice may replay one.
        if (!voiceButtons[i]->shown) continue;
        const int r = voiceButtons[i]->HandleMouse(0);
        scroll |= r;
        if (!(r & kMouseReleased) || !history || scrollPos < 0) continue;
        const auto& voices = history->HistoryVoices();
        const size_t at = static_cast<size_t>(scrollPos) + i;
        if (at < voices.size()) history->PlayVoice(voices[at]);
      }
    }
  }
  const int window = C_WindowLayer::HandleMouse(0);

  if (history) {
    const uint32_t alpha = Front()->Alpha();
    if (g_MouseEvents & kWheelBit) {
      // Opening only from fully closed and with no screen fade showing; closing by
      // wheeling down past the newest entry.
      if (!opened && alpha == 0 && g_Fade.visible == 0) {
        if (g_WheelSteps > 0) history->OpenHistory();
      } else if (opened && alpha == 0xFF && g_WheelSteps < 0 && scrollPos >= HistoryCount() - 1) {
        history->CloseHistory();
      }
    } else if (g_MouseEvents & kRightUpBit) {
      history->CloseHistory();
    }
  }
  return scroll | window;
}

// ---- show, hide, device objects ----

void C_HistoryWindowLayer::Show(int32_t fadeMs) {
  for (auto* r : rows) r->Show(fadeMs);
  BindOnce(scrollBar);
  const int n = HistoryCount();
  if (n >= 1) {
    // The knob's length tells how much of the history one page is.
    knobSize[0] = 32;
    knobSize[1] = std::max(32.0f, (static_cast<float>(g_DesignHeight) - 32) / static_cast<float>(n));
    scrollBar->SetRange(knobSize[0], knobSize[1], 0, SlideAxis::kVertical, n - 1, scrollPos);
    scrollBar->SetValue(std::clamp(scrollPos, 0, n - 1));
  }
  for (auto* b : voiceButtons) b->Show(fadeMs);
  LayoutVoiceButtons();
  exists = 1;
  C_WindowLayer::Show(fadeMs);
}

void C_HistoryWindowLayer::Hide(int32_t fadeMs) {
  BindOnce(scrollBar);
  for (auto* r : rows) r->Hide(fadeMs);
  for (auto* b : voiceButtons) b->Hide(fadeMs);
  exists = 1;
  C_WindowLayer::Hide(fadeMs);
}

void C_HistoryWindowLayer::ReleaseDeviceObjects() {
  C_WindowLayer::ReleaseDeviceObjects();
  scrollBar->ReleaseDeviceObjects();
  for (auto* b : voiceButtons) b->ReleaseDeviceObjects();
  for (auto* r : rows) r->ReleaseDeviceObjects();
}

void C_HistoryWindowLayer::RestoreDeviceObjects() {
  C_WindowLayer::RestoreDeviceObjects();
  scrollBar->RestoreDeviceObjects();
  for (auto* b : voiceButtons) b->RestoreDeviceObjects();
  for (auto* r : rows) r->RestoreDeviceObjects();
}

// ---- drawing ----

void C_HistoryWindowLayer::Draw() {
  if (!shown) return;
  DrawOwnPages();
  for (auto* r : rows) {
    r->RenderPendingText();
    r->Draw();
  }
  scrollBar->Draw();
  for (auto* b : voiceButtons) b->Draw();
}

// The window's own draw, but the back page adds its colour (the backlog brightens what
// is under it as it fades) and both pages add their alpha. A draggable history window
// keeps the frame SetWindow laid out.
void C_HistoryWindowLayer::DrawOwnPages() {
  gpu::Device* d = g_Device;
  if (!d) return;
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    using gpu::BlendMode;
    d->SetRenderState(gpu::RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
    d->SetRenderState(gpu::RenderState::DestBlend, back ? BlendMode::One : BlendMode::InvSrcAlpha);
    d->SetRenderState(gpu::RenderState::SrcBlendAlpha, BlendMode::One);
    d->SetRenderState(gpu::RenderState::DestBlendAlpha, BlendMode::One);
    ClearDepth(d);
    d->SetRenderState(gpu::RenderState::TextureFactor, p->colour);
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
    if (p->texture) {
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(p->rotation, p->width * p->scaleX, p->height * p->scaleY, p->x - 0.5f,
                                           p->y - 0.5f));
      d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
      d->SetTexture(0, p->texture);
      if (!frameVertices.empty() && frameVertexBuffer) {
        DrawFrameCells(d, p->Alpha(), p->colour);
      } else if (g_QuadVertexBuffer) {
        d->SetVertexFormat(gpu::Fvf::kColorTex);
        d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
        d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
      }
    } else {
      d->SetTexture(0, nullptr);
    }
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
    // Scripts may give the history window no text area; then it has no text to draw
    // (a history window never shows the wait cursor, which is the message window's).
    if (textTarget) {
      ClearDepth(d);
      DrawTextLayer(back ? 1 : 0);
    }
  }
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
}
