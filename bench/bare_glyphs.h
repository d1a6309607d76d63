// The glyphs a bare comparison program draws text with: every character of some lines
// rendered once, with the engine's font (the face the windows use, at twice the font
// size as the typewriter renders it), into one texture of cells, with each glyph's
// advance and quad width in design pixels, so the program lays out a line as the
// typewriter does.
#pragma once
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bare_gl.h"
#include "platform/font/font.h"
#include "platform/image/image.h"
#include "platform/text.h"

namespace baregl {

// Calls fn(code, two) for each character of code page 932 text: a lead byte and its
// trail byte make one code of two bytes.
template <typename F>
void ForEachCharacter(const std::string& t, F&& fn) {
  for (size_t i = 0; i < t.size();) {
    const bool two = sys::IsLeadByte(uint8_t(t[i])) && i + 1 < t.size();
    fn(two ? (uint32_t(uint8_t(t[i])) << 8 | uint8_t(t[i + 1])) : uint32_t(uint8_t(t[i])), two);
    i += two ? 2 : 1;
  }
}

struct GlyphAtlas {
  static constexpr int kPerRow = 16;
  GLuint texture = 0;
  float glyphHeight = 0;  // a glyph quad's height, design pixels
  // By code: the cell, the pen's advance and the quad's width (design pixels).
  struct Glyph {
    float u0, v0, u1, v1;
    float advance, quadWidth;
  };
  std::map<uint32_t, Glyph> glyphs;

  // The atlas of every character of the lines (code page 932); false without the font.
  bool Build(const std::vector<std::string>& lines, int fontSize) {
    const int side = 2 * fontSize;
    auto f = font::OpenFont({"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", side, 400, false});
    if (!f) return false;
    const font::TextMetrics& tm = f->GetTextMetrics();
    std::vector<uint32_t> codes;
    for (const std::string& line : lines)
      ForEachCharacter(line, [&](uint32_t code, bool) {
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
      });
    const int rows = (int(codes.size()) + kPerRow - 1) / kPerRow;
    img::Image atlas;
    atlas.width = img::NextPowerOfTwo(kPerRow * side);
    atlas.height = img::NextPowerOfTwo(rows * side);
    atlas.pixels.assign(size_t(atlas.width) * atlas.height, 0x00FFFFFFu);
    font::Glyph g;
    for (size_t c = 0; c < codes.size(); ++c) {
      f->GetGlyph(codes[c], g);
      const int cx = int(c) % kPerRow * side, cy = int(c) / kPerRow * side;
      font::CopyGlyphToTexels(g, tm.ascent, std::min(tm.height, side), &atlas.pixels[size_t(cy) * atlas.width + cx],
                              side, side, int(atlas.width));
      const float u0 = float(cx) / atlas.width, v0 = float(cy) / atlas.height;
      glyphs[codes[c]] = {u0, v0, u0 + float(side) / atlas.width, v0 + float(side) / atlas.height,
                          (g.blackBoxX + g.originX) * 0.5f, g.cellIncX * 0.5f};
    }
    glyphHeight = tm.height * 0.5f;
    texture = Texture(atlas);
    return true;
  }
};

}  // namespace baregl
