/*
 * Draws and measures code-page-932 text with glyphs that are rasterised on first use and kept in
 * 512 by 512 texture pages. DrawText and MeasureText both walk the text with Cp932CharAt and ask
 * GlyphFor for each character; on a cache miss it renders the glyph, gets room from PlaceInPage
 * and uploads the texels. Cached glyphs refer to pages by index, so pages, glyphs and pen position
 * are dropped together. After a lost device DrawText does nothing until OnResetDevice, and the
 * cache then refills on demand.
 */
#include "platform/font/debug_font.h"

#include <algorithm>

#include "platform/font/full_width.h"

namespace font {
namespace {

// A glyph taller or wider than a page cannot be cached; the debug font is small, so
// such a glyph is only a sign of a broken request and is left out.
constexpr int kPageSize = 512;
constexpr int kGap = 1;  // keeps linear filtering from bleeding a neighbour in

// One line of the text: its byte range and its width in pixels.
struct Line {
  size_t begin = 0, end = 0;
  int width = 0;
};

}  // namespace

std::unique_ptr<DebugFont> DebugFont::Create(gpu::Device* device, const FontRequest& request) {
  std::shared_ptr<Font> f = OpenFont(request);
  if (!device || !f) return nullptr;
  return std::unique_ptr<DebugFont>(new DebugFont(device, std::move(f)));
}

DebugFont::~DebugFont() { ReleasePages(); }

void DebugFont::ReleasePages() {
  for (gpu::Texture* t : pages_)
    if (t) t->Release();
  pages_.clear();
  glyphs_.clear();
  penX_ = penY_ = rowHeight_ = 0;
}

void DebugFont::OnLostDevice() {
  ReleasePages();
  lost_ = true;
}

void DebugFont::OnResetDevice() { lost_ = false; }

// Fills pages left to right in rows, each as tall as its tallest glyph plus the gap. Only the last
// page takes new glyphs. With the pen at 505, a glyph 10 wide needs 505 + 10 + 1 = 516 > 512 and
// starts the next row.
bool DebugFont::PlaceInPage(int w, int h, int* page, int* x, int* y) {
  if (w + kGap > kPageSize || h + kGap > kPageSize) return false;
  if (!pages_.empty() && penX_ + w + kGap > kPageSize) {  // next row
    penX_ = 0;
    penY_ += rowHeight_;
    rowHeight_ = 0;
  }
  if (pages_.empty() || penY_ + h + kGap > kPageSize) {
    // Transparent white rather than black: filtering at a glyph's edge then fades only the alpha
    // and does not darken the colour.
    std::vector<uint32_t> clear(static_cast<size_t>(kPageSize) * kPageSize, 0x00FFFFFFu);
    gpu::Texture* t = nullptr;
    if (gpu::Failed(gpu::CreateTextureFromArgb(device_, kPageSize, kPageSize, 1, clear.data(), kPageSize * 4, &t)) ||
        !t)
      return false;
    pages_.push_back(t);
    penX_ = penY_ = rowHeight_ = 0;
  }
  *page = static_cast<int>(pages_.size()) - 1;
  *x = penX_;
  *y = penY_;
  penX_ += w + kGap;
  rowHeight_ = std::max(rowHeight_, h + kGap);
  return true;
}

// The returned pointer must not be kept across ReleasePages, which empties the cache. Null means
// that no page room or upload was to be had; nothing is cached then, so the next call tries again.
const DebugFont::CachedGlyph* DebugFont::GlyphFor(uint32_t code) {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return &it->second;
  CachedGlyph g;
  font_->GetGlyph(code, scratch_);
  g.advance = scratch_.cellIncX;
  const TextMetrics& m = font_->GetTextMetrics();
  g.offsetX = scratch_.originX;
  // Turns a height above the baseline into a distance below the line's top: ascent 12 and origin 9
  // give 3.
  g.offsetY = m.ascent - scratch_.originY;
  bool ink = false;
  for (uint8_t c : scratch_.coverage)
    if (c) {
      ink = true;
      break;
    }
  // A glyph without ink, such as a space, takes no page room but is still cached for its advance.
  if (ink) {
    const int w = scratch_.blackBoxX, h = scratch_.blackBoxY;
    int page = 0, x = 0, y = 0;
    if (!PlaceInPage(w, h, &page, &x, &y)) return nullptr;
    std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const size_t at = static_cast<size_t>(r) * scratch_.stride + c;
        const uint32_t level = at < scratch_.coverage.size() ? std::min<uint32_t>(scratch_.coverage[at], 16) : 0;
        // Coverage runs from 0 to 16 and becomes alpha: 8 gives 127, 16 gives 255. The colour
        // stays white so that the draw colour can tint it.
        texels[static_cast<size_t>(r) * w + c] = ((level * 255 / 16) << 24) | 0x00FFFFFFu;
      }
    const gpu::Rect dst{x, y, x + w, y + h};
    if (gpu::Failed(pages_[page]->Update(0, &dst, texels.data(), w * 4))) return nullptr;
    g.page = page;
    g.source = dst;
  }
  return &glyphs_.emplace(code, g).first->second;
}

void DebugFont::MeasureText(std::string_view text, int* width, int* height) {
  int widest = 0, lines = 1, w = 0;
  for (size_t i = 0; i < text.size();) {
    const Cp932Char ch = Cp932CharAt(text, i);
    if (ch.length == 0) break;
    i += ch.length;
    if (ch.code == '\n') {
      widest = std::max(widest, w);
      w = 0;
      ++lines;
      continue;
    }
    if (ch.code == '\r') continue;
    if (const CachedGlyph* g = GlyphFor(ch.code)) w += g->advance;
  }
  widest = std::max(widest, w);
  if (width) *width = widest;
  // A trailing line feed counts as one more line.
  if (height) *height = text.empty() ? 0 : lines * LineHeight();
}

int DebugFont::DrawText(gpu::Sprite* sprite, std::string_view text, const gpu::Rect& rect, uint32_t format,
                        uint32_t colour) {
  if (!sprite || !sprite->InBatch() || lost_ || text.empty()) return 0;
  // The lines first: centring needs each line's width and the block's height.
  std::vector<Line> lines(1);
  for (size_t i = 0; i < text.size();) {
    const Cp932Char ch = Cp932CharAt(text, i);
    if (ch.length == 0) break;
    if (ch.code == '\n' && !(format & TextFormat::SingleLine)) {
      // For "ab\ncd" the first line is [0, 2) and the second starts empty at 3, then grows to 5.
      lines.back().end = i;
      lines.push_back(Line{i + 1, i + 1, 0});
    } else if (ch.code != '\r' && ch.code != '\n') {
      if (const CachedGlyph* g = GlyphFor(ch.code)) lines.back().width += g->advance;
    }
    i += ch.length;
    lines.back().end = i;
  }
  const int lineHeight = LineHeight();
  const int blockHeight = static_cast<int>(lines.size()) * lineHeight;
  int y = rect.top;
  // VCenter wins over Bottom, as Center does over Right below. A block taller than the rectangle
  // starts above its top.
  if (format & TextFormat::VCenter) y = rect.top + (rect.bottom - rect.top - blockHeight) / 2;
  else if (format & TextFormat::Bottom) y = rect.bottom - blockHeight;
  const bool clip = !(format & TextFormat::NoClip);
  for (const Line& line : lines) {
    int x = rect.left;
    if (format & TextFormat::Center) x = rect.left + (rect.right - rect.left - line.width) / 2;
    else if (format & TextFormat::Right) x = rect.right - line.width;
    for (size_t i = line.begin; i < line.end;) {
      const Cp932Char ch = Cp932CharAt(text, i);
      if (ch.length == 0) break;
      i += ch.length;
      if (ch.code == '\n' || ch.code == '\r') continue;
      const CachedGlyph* g = GlyphFor(ch.code);
      if (!g) continue;
      if (g->page >= 0) {
        const int gx = x + g->offsetX, gy = y + g->offsetY;
        const int gw = g->source.right - g->source.left, gh = g->source.bottom - g->source.top;
        // Clipping drops whole glyphs that cross the rectangle's edge; it doesn't cut them. The
        // pen still advances, so the others keep their places.
        const bool inside = gx >= rect.left && gy >= rect.top && gx + gw <= rect.right && gy + gh <= rect.bottom;
        if (inside || !clip) {
          const gpu::Vec3 at{static_cast<float>(gx), static_cast<float>(gy), 0.0f};
          sprite->Draw(pages_[g->page], &g->source, nullptr, &at, colour);
        }
      }
      x += g->advance;
    }
    y += lineHeight;
  }
  return blockHeight;
}

}  // namespace font
