// The typewriter of C_WindowLayer: text area, font, spacing, and the glyph-by-glyph
// writing of the window's text into its text target on the frame clock.
//
// Each glyph is rendered at twice the font size with 17 coverage levels, copied into
// the glyph texture as white with the coverage as alpha, and drawn into the text target
// at half size: first eight times in black, moved by one pixel in each direction (the
// outline that keeps text readable on any picture), then twice in the text colour.
// Glyphs stay in the target as pixels, so a window costs only its newly due glyphs; the
// glyphs due in one call go to the target in one list, drawn from the window's texture
// of rendered glyphs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/debug_output.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/target_switch.h"
#include "gfx2d/window_layer.h"
#include "platform/font/font.h"
#include "platform/font/full_width.h"

namespace {

// The states a glyph draw sets, given back afterwards: the typewriter may run inside
// the scene's 2D pass, between other draws.
class GlyphStates {
 public:
  explicit GlyphStates(gpu::Device* d) : d_(d) {
    using gpu::RenderState;
    for (int i = 0; i < kRenderCount; ++i) render_[i] = d_->GetRenderState(kRender[i]);
    for (int i = 0; i < kStageCount; ++i) stage_[i] = d_->GetTextureStageState(0, kStage[i]);
    texture_ = d_->GetTexture(0);
    fvf_ = d_->GetVertexFormat();
    // The blending of the 2D pass. Neighbouring glyph quads overlap at the same depth,
    // so the depth test stays out of it.
    d_->SetRenderState(RenderState::AlphaBlendEnable, true);
    d_->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
    d_->SetRenderState(RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
    d_->SetRenderState(RenderState::SeparateAlphaBlendEnable, false);
    d_->SetRenderState(RenderState::ZEnable, false);
    d_->SetRenderState(RenderState::AlphaTestEnable, false);
    d_->SetRenderState(RenderState::CullMode, gpu::Cull::None);
    d_->SetRenderState(RenderState::TextureFactor, 0xFFFFFFFFu);
    // Texel colour = white x diffuse, alpha = coverage x texture factor.
    d_->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
    d_->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    d_->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
    d_->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d_->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d_->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
  }
  ~GlyphStates() {
    for (int i = 0; i < kRenderCount; ++i) d_->SetRenderState(kRender[i], render_[i]);
    for (int i = 0; i < kStageCount; ++i) d_->SetTextureStageState(0, kStage[i], stage_[i]);
    d_->SetTexture(0, texture_);
    d_->SetVertexFormat(fvf_);
  }
  GlyphStates(const GlyphStates&) = delete;
  GlyphStates& operator=(const GlyphStates&) = delete;

 private:
  static constexpr gpu::RenderState kRender[] = {
      gpu::RenderState::AlphaBlendEnable, gpu::RenderState::SrcBlend,        gpu::RenderState::DestBlend,
      gpu::RenderState::SeparateAlphaBlendEnable, gpu::RenderState::ZEnable, gpu::RenderState::AlphaTestEnable,
      gpu::RenderState::CullMode,         gpu::RenderState::TextureFactor};
  static constexpr gpu::StageState kStage[] = {gpu::StageState::ColorOp,   gpu::StageState::ColorArg1,
                                               gpu::StageState::ColorArg2, gpu::StageState::AlphaOp,
                                               gpu::StageState::AlphaArg1, gpu::StageState::AlphaArg2};
  static constexpr int kRenderCount = sizeof kRender / sizeof kRender[0];
  static constexpr int kStageCount = sizeof kStage / sizeof kStage[0];
  gpu::Device* d_;
  uint32_t render_[kRenderCount];
  uint32_t stage_[kStageCount];
  gpu::Texture* texture_;
  uint32_t fvf_;
};

// The two triangles of a quad given in strip order (top right, bottom right, top left,
// bottom left), as a list with the same diagonal.
void AppendQuad(FrameVertex* out, const FrameVertex* strip) {
  out[0] = strip[0];
  out[1] = strip[1];
  out[2] = strip[2];
  out[3] = strip[1];
  out[4] = strip[3];
  out[5] = strip[2];
}

// One glyph's rendering and its texels, reused between calls so typing allocates
// nothing per glyph.
font::Glyph g_glyph;
std::vector<uint32_t> g_glyphTexels;

// The largest side of the glyph texture the cells are laid out in (a texture of one cell
// when a cell is larger), and the border around each cell: a copy of the cell's edge
// texels, so that filtering at a glyph's edge reads what a texture of its own would
// clamp to, never its neighbour.
constexpr int32_t kGlyphTextureSide = 1024, kGlyphCellBorder = 1;

}  // namespace

// Switching the render target and the states once for all the glyphs that come due in
// one call, not once a glyph, and drawing them in one list keeps a show-all of a full
// window inside a frame. Triangles blend in the order they are listed, so the one list
// draws the same pixels as a draw a glyph.
struct C_WindowLayer::GlyphPass {
  C_WindowLayer& window;
  std::optional<TargetSwitch> target;
  std::optional<GlyphStates> states;
  std::vector<FrameVertex>& list;  // the glyphs' quads not drawn yet
  explicit GlyphPass(C_WindowLayer& w) : window(w), list(ListBuffer()) { list.clear(); }
  ~GlyphPass() { Flush(); }
  GlyphPass(const GlyphPass&) = delete;
  GlyphPass& operator=(const GlyphPass&) = delete;
  bool Begin(gpu::Device* d, C_Sprite* textTarget) {
    if (!target) {
      target.emplace(d, textTarget);
      if (target->ok()) states.emplace(d);
    }
    return target->ok();
  }
  // Draws the glyphs listed so far: before the glyph texture's cells start over, and at
  // the end of the call, while the text target and the states are still set.
  void Flush() {
    gpu::Device* d = g_Device;
    if (list.empty() || !d || !states || !window.glyphTexture) {
      list.clear();
      return;
    }
    d->SetTexture(0, window.glyphTexture);
    d->SetVertexFormat(gpu::Fvf::kScreen);
    d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, static_cast<uint32_t>(list.size() / 3), list.data(),
                       sizeof(FrameVertex));
    list.clear();
  }
  // One list for every window, kept between calls so typing allocates nothing per call.
  static std::vector<FrameVertex>& ListBuffer() {
    static std::vector<FrameVertex> buffer;
    return buffer;
  }
};

void C_WindowLayer::SetTextArea(float left, float top, float right, float bottom) {
  const float s = g_LayoutScale;
  defaultTextSettings = 0;
  if (s < 1 && s * g_DesignHeight <= bottom - top) bottom = top + s * g_DesignHeight - 1;
  textLeft = left;
  textTop = top;
  textRight = right;
  textBottom = bottom;
  textWidth = right - left;
  textHeight = bottom - top;
  LayerPage* p = Front();
  const float pl = p->x - p->width * p->scaleX / 2;
  const float pt = p->y - p->height * p->scaleY / 2;
  textOffsetX = ((pl + s * left) + (pl + s * right)) / 2 - p->x;
  textOffsetY = ((pt + s * top) + (pt + s * bottom)) / 2 - p->y;
  DeleteTextTarget();
  MakeTextTarget();
  textTarget->offsetX = textOffsetX + p->x;
  textTarget->offsetY = textOffsetY + p->y;
  waitCursorOffsetX = 415 * s;
  waitCursorOffsetY = 64 * s;
  ClearTextTarget();
}

void C_WindowLayer::MakeTextTarget() {
  textTarget = new C_Sprite();
  // An area less than a pixel in either direction gets no render target: the window then
  // types its text (the clock, the lines, typingFinished) without drawing it.
  const float tw = std::trunc(textWidth), th = std::trunc(textHeight);
  if (!(tw >= 1 && th >= 1 && tw <= 16384 && th <= 16384)) return;
  if (gpu::Failed(textTarget->CreateRenderTarget(static_cast<uint32_t>(tw), static_cast<uint32_t>(th))))
    DebugPrintf("window text target %dx%d could not be made\n", static_cast<int>(tw), static_cast<int>(th));
}

void C_WindowLayer::GetTextArea(float out[4]) const {
  out[0] = textLeft;
  out[1] = textTop;
  out[2] = textRight;
  out[3] = textBottom;
}

void C_WindowLayer::SetFont(uint8_t type, int32_t size, const char* face, int32_t weight) {
  charSpacing = 2;
  lineSpacing = 2;
  font.size = static_cast<uint32_t>(size);
  font.weight = static_cast<uint32_t>(weight);
  std::memset(font.face, 0, sizeof font.face);
  // Only whole characters are kept when a face name is cut to the record.
  if (face) {
    const std::string_view f(face);
    size_t n = 0;
    while (n < f.size()) {
      const font::Cp932Char c = font::Cp932CharAt(f, n);
      if (c.length == 0 || n + c.length > sizeof font.face - 1) break;
      n += c.length;
    }
    std::memcpy(font.face, face, n);
  }
  font.fontType = type;
  defaultTextSettings = 0;
  fontSize = size;
  fontType = type;

  ReleaseGlyphTextures();
  if (!g_Device) return;
  // Sizes the font layer refuses, and negative ones, make no texture either.
  if (size < 1 || 2 * static_cast<int64_t>(size) > font::kMaxCellHeight) return;
  const int32_t side = 2 * size, pitch = side + 2 * kGlyphCellBorder;
  const int32_t across = std::max(1, kGlyphTextureSide / pitch);
  // The texture itself waits for the first glyph with ink (MakeGlyphTexture): at 1024 x
  // 1024 it costs 4 MiB, and many windows (the pop-up every scene has, a window that
  // shows only its picture) never type a character.
  glyphSide = side;
  glyphCellsAcross = across;
  glyphCellCount = across * across;
  auto f = font::OpenFont({font.face, 2 * size, weight, false});
  if (!f) return;
  glyphFont = std::move(f);
  hasTextRenderer = true;
}

bool C_WindowLayer::MakeGlyphTexture() {
  if (glyphTexture) return true;
  if (!g_Device || glyphCellsAcross < 1) return false;
  const int32_t pitch = glyphSide + 2 * kGlyphCellBorder;
  const uint32_t textureSide = static_cast<uint32_t>(glyphCellsAcross * pitch);
  gpu::Texture* t = nullptr;
  if (gpu::Failed(g_Device->CreateTexture(textureSide, textureSide, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t)))
    return false;
  // Blank everywhere (white, no coverage) until glyphs are written, a band of rows at a
  // time so that the blanking does not need a second texture's worth of memory.
  constexpr uint32_t kBand = 32;
  g_glyphTexels.assign(static_cast<size_t>(textureSide) * std::min(kBand, textureSide), 0x00FFFFFFu);
  for (uint32_t y = 0; y < textureSide; y += kBand) {
    const gpu::Rect r{0, static_cast<int32_t>(y), static_cast<int32_t>(textureSide),
                      static_cast<int32_t>(std::min(y + kBand, textureSide))};
    if (gpu::Failed(t->Update(0, &r, g_glyphTexels.data(), static_cast<int32_t>(textureSide * 4)))) {
      t->Release();
      return false;
    }
  }
  glyphTexture = t;
  return true;
}

void C_WindowLayer::GetFont(FontRecord* out) const {
  if (out) *out = font;
}

void C_WindowLayer::SetPitch(int32_t cs, int32_t ls) {
  defaultTextSettings = 0;
  charSpacing = cs;
  lineSpacing = ls;
}

void C_WindowLayer::SetText(const char* t, int32_t) {
  typingFinished = 0;
  text.clear();
  ClearTextTarget();
  charClock = 0;
  showAllRequested = 0;
  for (const char* c = t ? t : ""; *c; ++c)
    if (*c != '\t') text.push_back(*c);
  charIndex = 0;
  lineBytes = 0;
  lineIndex = 0;
  penX = 0;
}

bool C_WindowLayer::IsTyping() const { return !text.empty() && charIndex >= 0; }

void C_WindowLayer::RenderPendingText() {
  if (hasTextRenderer) TypeText(0);
}

void C_WindowLayer::ClearTextTarget() {
  if (textTarget) {
    TargetSwitch sw(g_Device, textTarget);
    if (sw.ok())
      g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0x00000000, 1.0f, 0);
  }
  lineBytes = 0;
  lineIndex = 0;
  penX = 0;
  charIndex = -1;
}

void C_WindowLayer::TypeText(int32_t) {
  const float rememberedSecondsPerChar = secondsPerChar;
  if (showAllRequested == 1) {
    secondsPerChar = 0;
    charIndex = 0;
    charClock = 0;
    lineBytes = 0;
    lineIndex = 0;
    penX = 0;
  }
  if (charIndex >= 0 && ByteAt(charIndex) == 0) {
    charIndex = -1;
    showAllRequested = 0;
    typingFinished = 1;
  }
  if (charIndex >= 0) {
    GlyphPass pass(*this);
    charClock -= g_FrameMs * 0.001f;
    while (charClock <= 0) {
      charClock += secondsPerChar;
      const uint8_t b = ByteAt(charIndex);
      if (b == 0) {
        lineBytes = lineIndex = penX = 0;
        showAllRequested = 0;
        charIndex = -1;
        typingFinished = 1;
        break;
      }
      if (b == 0x0A) {
        NewLine();
        ++charIndex;
        continue;
      }
      if (b == '<' && ByteAt(charIndex + 1) == 'n' && ByteAt(charIndex + 2) == '>') {
        charIndex += 3;
        NewLine();
        if (ByteAt(charIndex) == 0x0A) {
          ++charIndex;  // "<n>" and a line feed are one break
        } else if (ByteAt(charIndex) == 0) {
          charIndex = -1;
          typingFinished = 1;
          break;
        }
        continue;
      }
      // A lead byte whose second byte is missing (the text ends after it) is a character
      // of its own, so the terminating zero is never taken as half of a character.
      const font::Cp932Char c = font::Cp932CharAt(text, static_cast<size_t>(charIndex));
      const int length = static_cast<int>(c.length);
      if (c.code == 0x8140) {
        penX += fontSize + charSpacing;  // the full-width space advances without ink
      } else {
        if (!DrawGlyph(c.code, length, pass)) break;  // the same character is tried again next time
      }
      lineBytes += length;
      charIndex += length;
      if (lineBytes >= maxLineBytes || penX >= textWidth) NewLine();
    }
    if (showAllRequested == 1) {
      showAllRequested = 0;
      charIndex = -1;
      typingFinished = 1;
    }
  }
  secondsPerChar = rememberedSecondsPerChar;
}

const C_WindowLayer::GlyphCell* C_WindowLayer::FindGlyph(uint32_t code, GlyphPass& pass) {
  auto known = glyphCells.find(code);
  if (known != glyphCells.end()) return &known->second;
  font::Font* f = glyphFont.get();
  const font::TextMetrics& tm = f->GetTextMetrics();
  font::Glyph& g = g_glyph;
  GlyphCell c;
  const bool inked = f->GetGlyph(code, g);  // a code without a glyph is an empty box
  c.blackBoxX = g.blackBoxX;
  c.originX = g.originX;
  c.cellIncX = g.cellIncX;
  if (inked && g_Device && MakeGlyphTexture()) {
    if (glyphCellsUsed >= glyphCellCount) {
      // Every cell taken: what is listed is drawn from them first, then they start over.
      pass.Flush();
      glyphCells.clear();
      glyphCellsUsed = 0;
    }
    const int32_t side = glyphSide, b = kGlyphCellBorder, pitch = side + 2 * b;
    const int32_t cell = glyphCellsUsed;
    // The whole cell and its border are written from the texels: rows below the font's
    // cell blank.
    g_glyphTexels.assign(static_cast<size_t>(pitch) * pitch, 0x00FFFFFFu);
    uint32_t* texels = g_glyphTexels.data();
    const int rows = std::clamp(tm.height, 0, side);
    font::CopyGlyphToTexels(g, tm.ascent, rows, texels + static_cast<size_t>(b) * pitch + b, side, side, pitch);
    for (int32_t y = b; y < b + side; ++y) {
      uint32_t* row = texels + static_cast<size_t>(y) * pitch;
      std::fill_n(row, b, row[b]);
      std::fill_n(row + b + side, b, row[b + side - 1]);
    }
    for (int32_t y = 0; y < b; ++y) {
      std::copy_n(texels + static_cast<size_t>(b) * pitch, pitch, texels + static_cast<size_t>(y) * pitch);
      std::copy_n(texels + static_cast<size_t>(b + side - 1) * pitch, pitch,
                  texels + static_cast<size_t>(b + side + y) * pitch);
    }
    const int32_t x = cell % glyphCellsAcross * pitch, y = cell / glyphCellsAcross * pitch;
    const gpu::Rect r{x, y, x + pitch, y + pitch};
    if (gpu::Failed(glyphTexture->Update(0, &r, texels, pitch * 4))) return nullptr;
    c.cell = cell;
    ++glyphCellsUsed;
  }
  return &glyphCells.emplace(code, c).first->second;
}

bool C_WindowLayer::DrawGlyph(uint32_t code, int length, GlyphPass& pass) {
  font::Font* f = glyphFont.get();
  if (!f) return true;
  const font::TextMetrics& tm = f->GetTextMetrics();
  const GlyphCell* cell = FindGlyph(code, pass);
  if (!cell) return false;
  const GlyphCell g = *cell;  // the cells may start over before the next glyph
  const float a = fontType == 0 ? (g.blackBoxX + g.originX) * 0.5f : fontSize * 0.5f * length + charSpacing;
  if (static_cast<int>(a) + charSpacing + penX > textWidth) NewLine();
  const float left = static_cast<float>(penX);
  const float top = static_cast<float>((fontSize + lineSpacing) * lineIndex);
  const float w = g.cellIncX * 0.5f, h = tm.height * 0.5f;
  penX = static_cast<int>(a) + penX + charSpacing;

  gpu::Device* d = g_Device;
  if (g.cell < 0 || !d || !glyphTexture || !textTarget || !textTarget->texture) return true;
  if (!pass.Begin(d, textTarget)) return true;
  // The cell's texels in the glyph texture.
  gpu::SurfaceDesc desc{};
  glyphTexture->GetLevelDesc(0, &desc);
  const int32_t pitch = glyphSide + 2 * kGlyphCellBorder;
  const float tw = static_cast<float>(desc.width), th = static_cast<float>(desc.height);
  const float u0 = static_cast<float>(g.cell % glyphCellsAcross * pitch + kGlyphCellBorder) / tw;
  const float v0 = static_cast<float>(g.cell / glyphCellsAcross * pitch + kGlyphCellBorder) / th;
  const float u1 = u0 + static_cast<float>(glyphSide) / tw, v1 = v0 + static_cast<float>(glyphSide) / th;
  FrameVertex quad[4] = {
      {left + w, top, 0.5f, 1.0f, textColour, u1, v0},
      {left + w, top + h, 0.5f, 1.0f, textColour, u1, v1},
      {left, top, 0.5f, 1.0f, textColour, u0, v0},
      {left, top + h, 0.5f, 1.0f, textColour, u0, v1},
  };
  // Eight copies moved by one pixel in each direction in opaque black (the outline),
  // then the glyph twice in its colour, in this order: the same as ten draws of the quad.
  static const float kOutline[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  std::vector<FrameVertex>& list = pass.list;
  const size_t at = list.size();
  list.resize(at + kGlyphVertexCount);
  FrameVertex* out = list.data() + at;
  for (const auto& o : kOutline) {
    FrameVertex moved[4];
    for (int i = 0; i < 4; ++i) {
      moved[i] = quad[i];
      moved[i].x += o[0];
      moved[i].y += o[1];
      moved[i].diffuse = 0xFF000000u;
    }
    AppendQuad(out, moved);
    out += 6;
  }
  AppendQuad(out, quad);
  AppendQuad(out + 6, quad);
  ++glyphsDrawn;
  return true;
}
