// Fonts and glyph bitmaps for the text windows, on FreeType and fontconfig.
//
// The windows type text glyph by glyph: for each character they read the font's
// cell height and ascent, and the glyph's black box, origin, cell increment and a
// coverage bitmap of 17 levels, and copy that bitmap into a small texture. This layer
// gives exactly those numbers, in the conventions the layout code was written for:
//  - a positive height asks for the cell height (ascent + descent), a negative one for
//    the em height; the Japanese faces the data names are scaled so that one em is the
//    cell, which makes a full-width glyph advance by exactly the cell height;
//  - a glyph's origin is the top left corner of its black box relative to the pen on
//    the baseline, x to the right and y upward;
//  - coverage is one byte a pixel, 0 (none) to 16 (full), rows top first, each row
//    padded to a multiple of 4 bytes.
//
// The data names faces in code page 932. "ＭＳ ゴシック" and "ＭＳ 明朝" (and their
// proportional and ASCII spellings) are IPAGothic and IPAMincho here; any other face
// goes through fontconfig and, when what it finds cannot show kanji, a Japanese face.
//
// Fonts are shared and cached by their request; use them from one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace font {

// What a text window reads of its font, in pixels.
struct TextMetrics {
  int height = 0;           // cell height: ascent + descent
  int ascent = 0;           // baseline to the top of the cell
  int descent = 0;          // baseline to the bottom of the cell
  int internalLeading = 0;  // height minus the em height
  int externalLeading = 0;  // extra space the face suggests between lines
  int aveCharWidth = 0;     // the face's average width of a character
  int maxCharWidth = 0;     // the widest advance of the face
  int emHeight = 0;         // the size the outlines are scaled to
};

// One rendered character.
struct Glyph {
  int blackBoxX = 1;  // width of the inked box, at least 1
  int blackBoxY = 1;  // height of the inked box, at least 1
  int originX = 0;    // left of the box, from the pen
  int originY = 0;    // top of the box, above the baseline (may be negative)
  int cellIncX = 0;   // how far the pen moves
  int cellIncY = 0;   // always 0: text runs horizontally
  int stride = 4;     // bytes a row of coverage: blackBoxX rounded up to a multiple of 4
  // stride * blackBoxY bytes, levels 0..16, top row first; padding bytes are 0. A
  // character without ink (a space) has a 1 x 1 box of zero coverage, so a reader of
  // the box never reads past the bitmap.
  std::vector<uint8_t> coverage;
};

// Where a face request ended up.
struct FaceInfo {
  std::string family;  // as fontconfig names it, UTF-8
  std::string file;    // path of the font file
  int index = 0;       // face index inside the file
  bool syntheticBold = false;
  bool syntheticItalic = false;
};

struct FontRequest {
  std::string faceCp932;  // face name in code page 932; longer than 31 bytes is cut
  int height = 0;         // > 0 cell height, < 0 em height, 0 a default size
  int weight = 0;         // 0 default, 400 normal, 700 bold (600 and above are bold)
  bool italic = false;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const TextMetrics& GetTextMetrics() const { return metrics_; }
  const FaceInfo& Face() const { return face_; }

  // Renders one character, code as in the text: a single byte, or (lead << 8) | trail
  // for a two-byte character. Returns false, and an inkless glyph with zero
  // increment, when the code is not a character of code page 932 (a lone lead byte,
  // say) or cannot be rendered. out's buffer is reused between calls.
  bool GetGlyph(uint32_t code, Glyph& out);

  // The same for a Unicode scalar.
  bool GetGlyphUnicode(char32_t u, Glyph& out);

  struct Impl;

 private:
  friend std::shared_ptr<Font> OpenFont(const FontRequest& request);
  explicit Font(std::unique_ptr<Impl> impl, const TextMetrics& m, const FaceInfo& f);
  std::unique_ptr<Impl> impl_;
  TextMetrics metrics_;
  FaceInfo face_;
};

// The font for a request, from the cache when the same request came before; null when
// no face could be opened at all, or when the height is beyond kMaxCellHeight.
std::shared_ptr<Font> OpenFont(const FontRequest& request);

// Cells taller than this are refused: a script's size goes straight into the request,
// and one glyph at such a size would need megabytes.
constexpr int kMaxCellHeight = 1024;

// The family and file a code-page-932 face name resolves to, without opening a font.
FaceInfo ResolveFace(std::string_view faceCp932, int weight = 0, bool italic = false);

// Copies a glyph into a block of 32-bit texels (0xAARRGGBB) as the typewriter lays it
// out: white everywhere, alpha = coverage * 255 / 16 inside the glyph, 0 elsewhere.
// Bitmap row r goes to texel row (ascent - originY + r), bitmap column c (padding
// included) to texel column (originX + c). Only texel rows 0 to rows - 1 are written
// (the typewriter fills the font's cell height); rows, columns and bitmap pixels that
// fall outside the block are cut, so glyphs larger than the texture or with negative
// origins stay in bounds. pitchTexels is the distance between texel rows.
void CopyGlyphToTexels(const Glyph& glyph, int ascent, int rows, uint32_t* texels, int width, int height,
                       int pitchTexels);

}  // namespace font
