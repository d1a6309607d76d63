// The debug text font: a screen font that draws code-page-932 text through a sprite
// batch, glyph by glyph from the same FreeType glyphs the text windows type with.
//
// Glyphs are rendered once into atlas pages (textures of the device) and drawn as sprite
// quads tinted by the text colour. The pages are device objects: OnLostDevice lets them
// go, so they never stand in the way of a reset, and the next draw after OnResetDevice
// renders what it needs again.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/font/font.h"
#include "platform/gpu/device.h"
#include "platform/sprite/sprite.h"

namespace font {

// Layout flags of DrawText, as the callers name them.
namespace TextFormat {
constexpr uint32_t Top = 0x0, Left = 0x0, Center = 0x1, Right = 0x2, VCenter = 0x4, Bottom = 0x8;
constexpr uint32_t SingleLine = 0x20, NoClip = 0x100;
}  // namespace TextFormat

class DebugFont {
 public:
  // Null when the face cannot be opened.
  static std::unique_ptr<DebugFont> Create(gpu::Device* device, const FontRequest& request);
  ~DebugFont();
  DebugFont(const DebugFont&) = delete;
  DebugFont& operator=(const DebugFont&) = delete;

  // Draws the text (code page 932; "\n" starts a line, "\r" is ignored) inside the
  // rectangle through the sprite's open batch, each glyph tinted by colour. Lines run
  // from the rectangle's top (VCenter: the block of lines centred, Bottom: ending at its
  // bottom) and from its left (Center, Right likewise). Glyphs that cross the rectangle
  // are left out unless NoClip is given. Returns the height of the text in pixels; 0
  // when nothing could be drawn (no batch, the device lost).
  int DrawText(gpu::Sprite* sprite, std::string_view text, const gpu::Rect& rect, uint32_t format,
               uint32_t colour);
  // The pixel width of the widest line and the height of all lines.
  void MeasureText(std::string_view text, int* width, int* height);

  void OnLostDevice();
  void OnResetDevice();
  bool Lost() const { return lost_; }
  int LineHeight() const { return font_ ? font_->GetTextMetrics().height : 0; }
  size_t PageCount() const { return pages_.size(); }

 private:
  struct CachedGlyph {
    int page = -1;  // -1: no ink (nothing to draw, only the advance)
    gpu::Rect source{};
    int offsetX = 0, offsetY = 0;  // the box's top left from the pen at the line's top
    int advance = 0;
  };
  DebugFont(gpu::Device* device, std::shared_ptr<Font> font) : device_(device), font_(std::move(font)) {}
  // The glyph's place in a page, rendered there on first use; null when it cannot be.
  const CachedGlyph* GlyphFor(uint32_t code);
  bool PlaceInPage(int w, int h, int* page, int* x, int* y);
  void ReleasePages();

  gpu::Device* device_;
  std::shared_ptr<Font> font_;
  bool lost_ = false;
  std::vector<gpu::Texture*> pages_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // where the next glyph goes in the last page
  std::map<uint32_t, CachedGlyph> glyphs_;
  Glyph scratch_;
};

}  // namespace font
