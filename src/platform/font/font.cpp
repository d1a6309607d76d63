#include "platform/font/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/text.h"
#include "platform/font/full_width.h"
#include "platform/open_log.h"

namespace font {
namespace {

// The face names the data was written against, as UTF-8, and the free faces of the
// same design that stand in for them. GDI matches face names without regard to ASCII
// case, so the ASCII spellings are compared that way.
struct Alias {
  const char* name;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},     {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
};
// What an empty or unreadable face name gets: the windows ask for a fixed-pitch
// modern face, which on a Japanese system is the Gothic.
constexpr const char* kDefaultFamily = "IPAGothic";

// GDI keeps at most 31 bytes of a face name; cut there without splitting a character.
std::string CutFaceName(std::string_view name) {
  size_t end = 0;
  while (end < name.size()) {
    const Cp932Char c = Cp932CharAt(name, end);
    if (end + c.length > 31) break;
    end += c.length;
  }
  return std::string(name.substr(0, end));
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string FamilyFor(std::string_view faceCp932) {
  const auto utf8 = sys::Cp932ToUtf8(CutFaceName(faceCp932));
  if (!utf8 || utf8->empty()) return kDefaultFamily;
  for (const Alias& a : kAliases)
    if (EqualsAsciiNoCase(*utf8, a.name)) return a.family;
  return *utf8;
}

bool IsBold(int weight) { return weight >= 600; }

std::once_flag g_fcInit;

// A face is good enough for the game's text only when it can show kana and kanji.
bool HasJapanese(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  return FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22) && FcCharSetHasChar(cs, 0x30A2);
}

bool IsScalable(FcPattern* font) {
  FcBool scalable = FcFalse;
  return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

bool Describe(FcPattern* font, bool bold, bool italic, FaceInfo& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  FcChar8* family = nullptr;
  FcPatternGetString(font, FC_FAMILY, 0, &family);
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  out.file = reinterpret_cast<const char*>(file);
  out.family = family ? reinterpret_cast<const char*>(family) : "";
  out.index = index;
  out.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
  out.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
  return true;
}

// The first face in fontconfig's order of preference for the family, with Japanese
// as the language, that can show Japanese text.
bool Match(const std::string& family, bool bold, bool italic, FaceInfo& out) {
  std::call_once(g_fcInit, [] { FcInit(); });
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  bool found = false;
  if (FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result)) {
    // The sorted patterns describe the fonts as they are (a render-prepared one would
    // report the requested weight), which tells whether bold must be synthesised.
    for (int i = 0; i < set->nfont && !found; ++i) {
      FcPattern* font = set->fonts[i];
      if (IsScalable(font) && HasJapanese(font)) found = Describe(font, bold, italic, out);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pat);
  return found;
}

// Outline size and cell numbers of one face at one requested height.
struct Scale {
  double emPx = 0;
  TextMetrics metrics;
};

Scale ComputeScale(FT_Face face, int height) {
  // The typographic ascender and descender of a Japanese face enclose the em square,
  // which is the cell the layout was designed for. The Windows ascent and descent of
  // the same faces are taller (IPAGothic's full-width advance would come out as 56
  // of a 60-pixel cell), so they are not used.
  const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  double asc = face->ascender, desc = face->descender, gap = std::max(0.0, face->height - (asc - desc));
  double avg = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->sTypoAscender - os2->sTypoDescender > 0) {
      asc = os2->sTypoAscender;
      desc = os2->sTypoDescender;
      gap = std::max<int>(0, os2->sTypoLineGap);
    }
    avg = os2->xAvgCharWidth;
  }
  if (asc - desc <= 0) {
    asc = upem * 0.88;
    desc = -upem * 0.12;
  }
  const double unitsCell = asc - desc;
  Scale s;
  int cell = 0;
  if (height > 0) {
    cell = height;
    s.emPx = height * upem / unitsCell;
  } else {
    s.emPx = height < 0 ? -static_cast<double>(height) : 16.0;
    cell = std::max(1, static_cast<int>(std::lround(s.emPx * unitsCell / upem)));
  }
  TextMetrics& m = s.metrics;
  m.height = cell;
  m.ascent = std::clamp(static_cast<int>(std::lround(cell * asc / unitsCell)), 0, cell);
  m.descent = cell - m.ascent;
  m.emHeight = static_cast<int>(std::lround(s.emPx));
  m.internalLeading = cell - m.emHeight;
  m.externalLeading = static_cast<int>(std::lround(gap * s.emPx / upem));
  m.maxCharWidth = static_cast<int>(std::lround(face->max_advance_width * s.emPx / upem));
  m.aveCharWidth = avg > 0 ? static_cast<int>(std::lround(avg * s.emPx / upem)) : (m.maxCharWidth + 1) / 2;
  return s;
}

// Coverage 0..255 to the 17 levels the windows expect, rounding to the nearest.
struct LevelTable {
  uint8_t level[256];
  LevelTable() {
    for (int v = 0; v < 256; ++v) level[v] = static_cast<uint8_t>((v * 16 + 127) / 255);
  }
};
const LevelTable kLevels;

void MakeInkless(Glyph& g, int advance) {
  g.blackBoxX = g.blackBoxY = 1;
  g.originX = g.originY = 0;
  g.cellIncX = advance;
  g.cellIncY = 0;
  g.stride = 4;
  g.coverage.assign(4, 0);
}

// The FreeType library with the cache of fonts made from it. It is made once and never
// freed, so that a font still held by some object at exit never outlives it.
struct Library {
  FT_Library ft = nullptr;
  std::mutex lock;
  using Key = std::tuple<std::string, int, int, bool, bool>;  // file, index, height, bold, italic
  std::map<Key, std::shared_ptr<Font>> cache;  // a game uses a handful of fonts for its whole run
  std::map<std::tuple<std::string, bool, bool>, FaceInfo> faces;  // face name, bold, italic
  Library() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
};

Library& GetLibrary() {
  static Library* lib = new Library;
  return *lib;
}

}  // namespace

struct Font::Impl {
  FT_Face face = nullptr;
  bool bold = false, italic = false;
  FT_Pos boldStrength = 0;  // 26.6 pixels
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
};

Font::Font(std::unique_ptr<Impl> impl, const TextMetrics& m, const FaceInfo& f)
    : impl_(std::move(impl)), metrics_(m), face_(f) {}

Font::~Font() = default;

FaceInfo ResolveFace(std::string_view faceCp932, int weight, bool italic) {
  FaceInfo info;
  const std::string family = FamilyFor(faceCp932);
  if (!Match(family, IsBold(weight), italic, info) && family != kDefaultFamily)
    Match(kDefaultFamily, IsBold(weight), italic, info);
  return info;
}

std::shared_ptr<Font> OpenFont(const FontRequest& request) {
  if (request.height > kMaxCellHeight || request.height < -kMaxCellHeight) return nullptr;
  Library& lib = GetLibrary();
  if (!lib.ft) return nullptr;
  const bool bold = IsBold(request.weight), italic = request.italic;
  std::lock_guard<std::mutex> guard(lib.lock);
  // Asking fontconfig takes milliseconds; windows set the same few faces again and again.
  const auto nameKey = std::make_tuple(CutFaceName(request.faceCp932), bold, italic);
  auto resolved = lib.faces.find(nameKey);
  if (resolved == lib.faces.end())
    resolved = lib.faces.emplace(nameKey, ResolveFace(request.faceCp932, request.weight, italic)).first;
  const FaceInfo info = resolved->second;
  if (info.file.empty()) return nullptr;
  const Library::Key key{info.file, info.index, request.height, bold, italic};
  if (auto it = lib.cache.find(key); it != lib.cache.end()) return it->second;

  auto impl = std::make_unique<Font::Impl>();
  sys::NoteOpen(info.file, sys::OpenUse::Font);
  if (FT_New_Face(lib.ft, info.file.c_str(), info.index, &impl->face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(impl->face)) return nullptr;
  const Scale s = ComputeScale(impl->face, request.height);
  if (s.metrics.height > kMaxCellHeight) return nullptr;
  if (FT_Set_Char_Size(impl->face, 0, std::max<FT_F26Dot6>(64, std::lround(s.emPx * 64)), 72, 72) != 0)
    return nullptr;
  impl->bold = info.syntheticBold;
  impl->italic = info.syntheticItalic;
  // Synthetic bold thickens every stroke by about a thirtieth of the em, at least a
  // pixel, which is how heavy the face's own bold weights usually are.
  impl->boldStrength = std::max<FT_Pos>(64, std::lround(s.emPx * 64 / 32));
  std::shared_ptr<Font> font(new Font(std::move(impl), s.metrics, info));
  lib.cache[key] = font;
  return font;
}

bool Font::GetGlyph(uint32_t code, Glyph& out) {
  const auto u = sys::Cp932CodeToUnicode(code);
  if (!u) {
    MakeInkless(out, 0);
    return false;
  }
  return GetGlyphUnicode(*u, out);
}

bool Font::GetGlyphUnicode(char32_t u, Glyph& out) {
  FT_Face face = impl_->face;
  // A character the face lacks shows the face's missing-glyph box, so the gap is seen.
  const FT_UInt index = FT_Get_Char_Index(face, u);
  // No hinting: windows render glyphs at twice their size and draw them at half, where
  // grid-fitting buys nothing, and unhinted outlines render in two thirds of the time.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) {
    MakeInkless(out, 0);
    return false;
  }
  FT_GlyphSlot slot = face->glyph;
  // The pen moves by the face's own advance; synthetic bold does not widen it, so a
  // full-width character still fills exactly one cell.
  const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    MakeInkless(out, advance);
    return false;
  }
  if (impl_->bold && slot->outline.n_points > 0)
    FT_Outline_EmboldenXY(&slot->outline, impl_->boldStrength, impl_->boldStrength);
  if (impl_->italic) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // slant of about 12 degrees
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (slot->outline.n_points == 0 || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    MakeInkless(out, advance);
    return slot->outline.n_points == 0;
  }
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
    MakeInkless(out, advance);
    return bm.pixel_mode == FT_PIXEL_MODE_GRAY;
  }
  // FreeType's rows run downward for a positive pitch and upward for a negative one.
  const int bmW = static_cast<int>(bm.width), bmH = static_cast<int>(bm.rows);
  auto row = [&](int y) {
    return bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                         : bm.buffer + static_cast<ptrdiff_t>(bmH - 1 - y) * -bm.pitch;
  };
  // The black box is the box of the pixels that get ink at the 17 levels: FreeType's
  // bitmap follows the outline's control points and can have empty rows and columns
  // at its edges, and the layout of narrow characters goes by the box.
  int x0 = bmW, x1 = -1, y0 = bmH, y1 = -1;
  for (int y = 0; y < bmH; ++y) {
    const uint8_t* src = row(y);
    for (int x = 0; x < bmW; ++x)
      if (kLevels.level[src[x]] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) {
    MakeInkless(out, advance);
    return true;
  }
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  out.blackBoxX = w;
  out.blackBoxY = h;
  out.originX = slot->bitmap_left + x0;
  out.originY = slot->bitmap_top - y0;
  out.cellIncX = advance;
  out.cellIncY = 0;
  out.stride = (w + 3) & ~3;
  out.coverage.resize(static_cast<size_t>(out.stride) * h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = row(y0 + y) + x0;
    uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * out.stride;
    for (int x = 0; x < w; ++x) dst[x] = kLevels.level[src[x]];
    std::fill(dst + w, dst + out.stride, uint8_t{0});
  }
  return true;
}

void CopyGlyphToTexels(const Glyph& g, int ascent, int rows, uint32_t* texels, int width, int height,
                       int pitchTexels) {
  if (!texels || width <= 0 || height <= 0 || pitchTexels < width) return;
  rows = std::min(rows, height);
  const int64_t topRow = static_cast<int64_t>(ascent) - g.originY;  // wide: origins come from a record
  // Never trust the record's numbers beyond the bitmap it carries.
  const int stride = std::max(0, g.stride);
  const int bitmapRows = stride > 0 ? std::min<int>(g.blackBoxY, static_cast<int>(g.coverage.size() / stride)) : 0;
  const int colStart = std::max(0, g.originX);
  const int colEnd = static_cast<int>(std::min<int64_t>(width, static_cast<int64_t>(g.originX) + stride));
  for (int y = 0; y < rows; ++y) {
    uint32_t* row = texels + static_cast<ptrdiff_t>(y) * pitchTexels;
    std::fill(row, row + width, 0x00FFFFFFu);
    const int64_t r = y - topRow;
    if (r < 0 || r >= bitmapRows) continue;
    const uint8_t* src = g.coverage.data() + static_cast<size_t>(r) * stride;
    for (int x = colStart; x < colEnd; ++x) {
      const uint32_t level = std::min<uint32_t>(src[static_cast<int64_t>(x) - g.originX], 16);
      row[x] = ((level * 255) >> 4) << 24 | 0x00FFFFFFu;
    }
  }
}

}  // namespace font
