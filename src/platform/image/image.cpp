#include "platform/image/image.h"

#include <SDL.h>
#include <png.h>
#include <turbojpeg.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define IMG_AVX2_PATH 1
#endif

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace img {

// The decoders are asked for bytes B, G, R, A, which read as 0xAARRGGBB only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

bool CheckSize(uint64_t width, uint64_t height, std::string* error) {
  if (width == 0 || height == 0) return Fail(error, "picture has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return Fail(error, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " is larger than allowed");
  return true;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---------------------------------------------------------------- stretch

// (a (256 - w) + b w) / 256 per channel, rounded, two channels per multiply: each 16-bit
// lane holds at most 255 * 256 + 128, so nothing spills into its neighbour.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) &
                0xFF00FF00u;
  return rb | ag;
}

#ifdef IMG_AVX2_PATH
// Eight pixels a step on processors that have AVX2, picked at run time; same arithmetic,
// same results as the scalar Blend.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

__attribute__((target("avx2"))) uint32_t BlendRowsAvx2(const uint32_t* a, const uint32_t* b,
                                                       uint32_t w, uint32_t* out, uint32_t n) {
  const __m256i vw = _mm256_set1_epi16(short(w)), viw = _mm256_set1_epi16(short(256 - w));
  const __m256i round = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
  uint32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
    __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), viw),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), vw));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), viw),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), vw));
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, round), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, round), 8);
    // Unpacking and packing both work within 128-bit lanes, so the order comes back.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}

// taps: the first source pixel of each destination pixel; weights: eight 16-bit factors
// per destination pixel (256 - w four times, w four times).
__attribute__((target("avx2"))) uint32_t StretchRowAvx2(const uint32_t* row, const uint32_t* taps,
                                                        const uint16_t* weights, uint32_t* out,
                                                        uint32_t n) {
  const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(128);
// (Macros rather than lambdas: a lambda would not inherit the AVX2 target.)
#define IMG_PAIR(i) _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps[i]))
#define IMG_WT(i) _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * size_t(i)))
#define IMG_JOIN(lo, hi) _mm256_inserti128_si256(_mm256_castsi128_si256(lo), (hi), 1)
  uint32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    // Lane 0 carries destination pixels x..x+3, lane 1 x+4..x+7.
    __m256i a = IMG_JOIN(_mm_unpacklo_epi64(IMG_PAIR(x), IMG_PAIR(x + 1)),
                         _mm_unpacklo_epi64(IMG_PAIR(x + 4), IMG_PAIR(x + 5)));
    __m256i b = IMG_JOIN(_mm_unpacklo_epi64(IMG_PAIR(x + 2), IMG_PAIR(x + 3)),
                         _mm_unpacklo_epi64(IMG_PAIR(x + 6), IMG_PAIR(x + 7)));
    __m256i m0 = _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), IMG_JOIN(IMG_WT(x), IMG_WT(x + 4)));
    __m256i m1 = _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), IMG_JOIN(IMG_WT(x + 1), IMG_WT(x + 5)));
    __m256i m2 = _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), IMG_JOIN(IMG_WT(x + 2), IMG_WT(x + 6)));
    __m256i m3 = _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), IMG_JOIN(IMG_WT(x + 3), IMG_WT(x + 7)));
    __m256i s01 = _mm256_add_epi16(_mm256_unpacklo_epi64(m0, m1), _mm256_unpackhi_epi64(m0, m1));
    __m256i s23 = _mm256_add_epi16(_mm256_unpacklo_epi64(m2, m3), _mm256_unpackhi_epi64(m2, m3));
    s01 = _mm256_srli_epi16(_mm256_add_epi16(s01, round), 8);
    s23 = _mm256_srli_epi16(_mm256_add_epi16(s23, round), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(s01, s23));
  }
#undef IMG_PAIR
#undef IMG_WT
#undef IMG_JOIN
  return x;
}
#endif

// The same blend for whole rows, several pixels at a time where the processor allows,
// with identical results.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, uint32_t n) {
  uint32_t x = 0;
#ifdef IMG_AVX2_PATH
  if (HasAvx2()) x = BlendRowsAvx2(a, b, w, out, n);
#endif
#ifdef __SSE2__
  const __m128i vw = _mm_set1_epi16(short(w)), viw = _mm_set1_epi16(short(256 - w));
  const __m128i round = _mm_set1_epi16(128), zero = _mm_setzero_si128();
  for (; x + 4 <= n; x += 4) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), viw),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), vw));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), viw),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), vw));
    lo = _mm_srli_epi16(_mm_add_epi16(lo, round), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, round), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < n; ++x) out[x] = Blend(a[x], b[x], w);
}

// One destination coordinate: source pixels i0 and i1 and the weight of i1 (0..256).
struct Tap {
  uint32_t i0, i1;
  uint32_t w;
};

std::vector<Tap> MakeTaps(uint32_t srcSize, uint32_t dstSize) {
  std::vector<Tap> taps(dstSize);
  const int64_t s = srcSize, d = dstSize;
  for (int64_t i = 0; i < d; ++i) {
    // Position in 1/256 of a source pixel: ((2i + 1) s - d) / 2d, rounded to nearest.
    int64_t num = ((2 * i + 1) * s - d) * 256;
    Tap t{0, 0, 0};
    if (num > 0) {
      int64_t p = (num + d) / (2 * d);
      int64_t i0 = p >> 8;
      if (i0 >= s - 1) {
        t.i0 = t.i1 = uint32_t(s - 1);
      } else {
        t.i0 = uint32_t(i0);
        t.i1 = uint32_t(i0 + 1);
        t.w = uint32_t(p & 255);
      }
    }
    taps[size_t(i)] = t;
  }
  return taps;
}

// Takes source rows top to bottom and writes each destination row as soon as both of its
// source rows have come in, so a decoder can feed it row by row and the picture is never
// held whole. Rows are stretched horizontally once and kept, two at a time.
class RowStretcher {
 public:
  RowStretcher(uint32_t srcW, uint32_t srcH, uint32_t dstW, uint32_t dstH, uint32_t* dst)
      : srcW_(srcW), dstW_(dstW), dstH_(dstH), dst_(dst), yTaps_(MakeTaps(srcH, dstH)),
        buf_{std::vector<uint32_t>(dstW), std::vector<uint32_t>(dstW)} {
    // Horizontal taps as (first pixel, weight of the next one): at the right edge the
    // weight goes fully onto the last pixel, so every tap reads two neighbours.
    for (const Tap& t : MakeTaps(srcW, dstW)) {
      if (srcW < 2) xTaps_.push_back({0, 0});
      else if (t.i0 == t.i1 && t.i0 == srcW - 1) xTaps_.push_back({srcW - 2, 256});
      else xTaps_.push_back({t.i0, t.w});
    }
    // Per destination pixel: 256 - w for the four channels of the first pixel, w for the
    // four of the second.
    xWeights_.reserve(size_t(dstW) * 8);
    for (const XTap& t : xTaps_) {
      xFirst_.push_back(t.i0);
      for (int i = 0; i < 8; ++i) xWeights_.push_back(uint16_t(i < 4 ? 256 - t.w : t.w));
    }
  }

  void Push(const uint32_t* row) {
    uint32_t r = next_++;
    uint32_t* h = buf_[r & 1].data();
    if (srcW_ == dstW_) {
      std::memcpy(h, row, size_t(dstW_) * 4);
    } else if (srcW_ < 2) {
      std::fill(h, h + dstW_, row[0]);
    } else {
      uint32_t x = 0;
#ifdef IMG_AVX2_PATH
      if (HasAvx2())
        x = StretchRowAvx2(row, xFirst_.data(), xWeights_.data(), h, dstW_);
#endif
#ifdef __SSE2__
      // Four destination pixels per step: each pair of neighbours is widened to 16 bits,
      // multiplied by (256 - w, w) and its two halves summed.
      const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
      const __m128i* wv = reinterpret_cast<const __m128i*>(xWeights_.data());
      auto pair = [&](uint32_t i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xTaps_[i].i0));
      };
      for (; x + 4 <= dstW_; x += 4) {
        __m128i l01 = _mm_unpacklo_epi64(pair(x), pair(x + 1));
        __m128i l23 = _mm_unpacklo_epi64(pair(x + 2), pair(x + 3));
        __m128i m0 = _mm_mullo_epi16(_mm_unpacklo_epi8(l01, zero), _mm_loadu_si128(wv + x));
        __m128i m1 = _mm_mullo_epi16(_mm_unpackhi_epi8(l01, zero), _mm_loadu_si128(wv + x + 1));
        __m128i m2 = _mm_mullo_epi16(_mm_unpacklo_epi8(l23, zero), _mm_loadu_si128(wv + x + 2));
        __m128i m3 = _mm_mullo_epi16(_mm_unpackhi_epi8(l23, zero), _mm_loadu_si128(wv + x + 3));
        __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1));
        __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi64(m2, m3), _mm_unpackhi_epi64(m2, m3));
        s01 = _mm_srli_epi16(_mm_add_epi16(s01, round), 8);
        s23 = _mm_srli_epi16(_mm_add_epi16(s23, round), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(h + x), _mm_packus_epi16(s01, s23));
      }
#endif
      for (; x < dstW_; ++x) {
        const XTap& t = xTaps_[x];
        h[x] = Blend(row[t.i0], row[t.i0 + 1], t.w);
      }
    }
    for (; y_ < dstH_ && yTaps_[y_].i1 <= r; ++y_) {
      const Tap& t = yTaps_[y_];
      uint32_t* out = dst_ + size_t(y_) * dstW_;
      const uint32_t* a = buf_[t.i0 & 1].data();
      if (t.w == 0) std::memcpy(out, a, size_t(dstW_) * 4);
      else BlendRows(a, buf_[t.i1 & 1].data(), t.w, out, dstW_);
    }
  }

 private:
  struct XTap {
    uint32_t i0, w;
  };
  uint32_t srcW_, dstW_, dstH_;
  uint32_t* dst_;
  std::vector<Tap> yTaps_;
  std::vector<XTap> xTaps_;
  std::vector<uint32_t> xFirst_;
  std::vector<uint16_t> xWeights_;
  std::vector<uint32_t> buf_[2];
  uint32_t next_ = 0, y_ = 0;
};

// The texture size for a requested one: 0 x 0 rounds the picture up to powers of two, a
// single 0 keeps that side as it is.
void TextureSize(uint32_t w, uint32_t h, uint32_t& texW, uint32_t& texH) {
  if (texW == 0 && texH == 0) {
    texW = NextPowerOfTwo(w);
    texH = NextPowerOfTwo(h);
  } else {
    if (texW == 0) texW = w;
    if (texH == 0) texH = h;
  }
}

// ---------------------------------------------------------------- PNG

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[200];
};

// libpng reports errors by longjmp back into the step functions below; these callbacks hold nothing
// that needs destroying, so jumping over them is safe.
void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "unexpected end of data");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

void PngError(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

SourceFormat PngFormat(int colorType, int bitDepth) {
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE: return SourceFormat::Palette8;
    case PNG_COLOR_TYPE_GRAY: return bitDepth == 16 ? SourceFormat::L16 : SourceFormat::L8;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return bitDepth == 16 ? SourceFormat::Argb16 : SourceFormat::A8L8;
    case PNG_COLOR_TYPE_RGB: return bitDepth == 16 ? SourceFormat::Argb16 : SourceFormat::Xrgb8888;
    case PNG_COLOR_TYPE_RGB_ALPHA: return bitDepth == 16 ? SourceFormat::Argb16 : SourceFormat::Argb8888;
  }
  return SourceFormat::Unknown;
}

// libpng's calls are split in steps, each with its own setjmp. Objects with destructors
// (pixel and row vectors, the stretcher) belong to the callers, so a longjmp skips none.

// Reads the header and sets the transforms; false with src.message on a libpng error.
bool PngHeader(png_structp png, png_infop pinfo, PngSource& src, ImageInfo& info,
               bool* interlaced, bool transforms) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &src, PngRead);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, pinfo);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, pinfo, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  info.width = width;
  info.height = height;
  info.format = PngFormat(colorType, bitDepth);
  info.fileFormat = FileFormat::Png;
  *interlaced = interlace != PNG_INTERLACE_NONE;
  if (!transforms) return true;
  // Expand everything to 8-bit B, G, R, A. No gamma transform: the artwork is shown with
  // the values it was drawn with, whatever gAMA says.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, pinfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, pinfo);
  if (png_get_rowbytes(png, pinfo) != size_t(width) * 4) png_error(png, "unexpected row layout");
  return true;
}

// The whole picture at once (needed for interlaced files).
bool PngImage(png_structp png, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // The chunks after the pixel data carry nothing the picture needs; a file cut off after
  // its last row still shows every pixel, so they are not read.
  return true;
}

// Row by row into the stretcher, while each row is still in the cache.
bool PngStream(png_structp png, uint32_t height, uint32_t* row, RowStretcher& stretcher) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (uint32_t y = 0; y < height; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
    stretcher.Push(row);
  }
  return true;
}

struct PngReader {
  PngSource src;
  png_structp png = nullptr;
  png_infop pinfo = nullptr;
  PngReader(const uint8_t* data, size_t size) : src{data, size, 0, {}} {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngError, PngWarning);
    if (png) pinfo = png_create_info_struct(png);
  }
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, pinfo ? &pinfo : nullptr, nullptr);
  }
  std::string Message() const { return std::string("PNG: ") + src.message; }
};

// out null: header only. texW/texH non-zero: out receives the picture stretched to that
// size (0 x 0: NextPowerOfTwo of the picture's size).
bool DecodePng(const uint8_t* data, size_t size, Image* out, ImageInfo& info, std::string* error,
               bool texture = false, uint32_t texW = 0, uint32_t texH = 0) {
  PngReader r(data, size);
  if (!r.png || !r.pinfo) return Fail(error, "out of memory");
  bool interlaced = false;
  if (!PngHeader(r.png, r.pinfo, r.src, info, &interlaced, out != nullptr))
    return Fail(error, r.Message());
  if (!CheckSize(info.width, info.height, error)) return false;
  if (!out) return true;
  uint32_t w = info.width, h = info.height;
  if (texture) {
    TextureSize(w, h, texW, texH);
    if (!CheckSize(texW, texH, error)) return false;
  }
  bool same = !texture || (texW == w && texH == h);
  if (same || interlaced) {
    Image picture;
    picture.pixels.resize(size_t(w) * h);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y)
      rows[y] = reinterpret_cast<png_bytep>(picture.pixels.data() + size_t(y) * w);
    if (!PngImage(r.png, rows.data())) return Fail(error, r.Message());
    picture.width = w;
    picture.height = h;
    *out = same ? std::move(picture) : Stretch(picture, texW, texH);
    return true;
  }
  Image tex;
  tex.pixels.resize(size_t(texW) * texH);
  tex.width = texW;
  tex.height = texH;
  RowStretcher stretcher(w, h, texW, texH, tex.pixels.data());
  std::vector<uint32_t> row(w);
  if (!PngStream(r.png, h, row.data(), stretcher)) return Fail(error, r.Message());
  *out = std::move(tex);
  return true;
}

// ---------------------------------------------------------------- JPEG

bool DecodeJpeg(const uint8_t* data, size_t size, Image* out, ImageInfo& info, std::string* error) {
  if (size > ULONG_MAX) return Fail(error, "JPEG: too large");
  tjhandle tj = tjInitDecompress();
  if (!tj) return Fail(error, "JPEG: cannot start the decoder");
  auto failTj = [&](const char* what) {
    std::string message = std::string("JPEG: ") + what + ": " + tjGetErrorStr2(tj);
    tjDestroy(tj);
    if (out) *out = Image{};
    return Fail(error, message);
  };
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsamp,
                          &colorspace) != 0)
    return failTj("bad header");
  info.width = uint32_t(width);
  info.height = uint32_t(height);
  info.format = colorspace == TJCS_GRAY ? SourceFormat::L8 : SourceFormat::Xrgb8888;
  info.fileFormat = FileFormat::Jpeg;
  if (width <= 0 || height <= 0 || !CheckSize(uint64_t(width), uint64_t(height), error)) {
    tjDestroy(tj);
    if (width <= 0 || height <= 0) return Fail(error, "JPEG: bad size");
    return false;
  }
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
    tjDestroy(tj);
    return Fail(error, "JPEG: CMYK pictures are not supported");
  }
  if (!out) {
    tjDestroy(tj);
    return true;
  }
  out->pixels.resize(size_t(width) * size_t(height));
  // Warnings count as failures: with them the decoder fills what it could not read with
  // grey and reports success, and a half-grey picture would pass unnoticed.
  if (tjDecompress2(tj, data, static_cast<unsigned long>(size),
                    reinterpret_cast<unsigned char*>(out->pixels.data()), width, width * 4, height,
                    TJPF_BGRA, 0) != 0)
    return failTj("bad data");
  tjDestroy(tj);
  out->width = uint32_t(width);
  out->height = uint32_t(height);
  return true;
}

// ---------------------------------------------------------------- BMP

struct BmpHeader {
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = 0;
  uint32_t alphaMask = 0;
};

constexpr uint64_t kMaxRlePixelsPerByte = 512;

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Just enough of the header for the picture information and for the alpha rule; SDL's
// reader checks the rest.
bool ParseBmpHeader(const uint8_t* d, size_t size, BmpHeader& h, ImageInfo& info,
                    std::string* error) {
  if (size < 18) return Fail(error, "BMP: truncated header");
  uint32_t headerSize = U32(d + 14);
  if (headerSize == 12) {  // OS/2 1.x: 16-bit sizes, no compression
    if (size < 26) return Fail(error, "BMP: truncated header");
    h.width = U16(d + 18);
    h.height = U16(d + 20);
    h.bitCount = U16(d + 24);
  } else if (headerSize >= 16) {
    if (size < 30 || (headerSize >= 20 && size < 34)) return Fail(error, "BMP: truncated header");
    h.width = int32_t(U32(d + 18));
    h.height = int32_t(U32(d + 22));
    if (h.height < 0) h.height = -h.height;  // top-down rows
    h.bitCount = U16(d + 28);
    h.compression = headerSize >= 20 ? U32(d + 30) : kBiRgb;
    // The alpha mask follows the three colour masks, inside a version 3+ header or, for
    // alpha bit fields, right after a 40-byte one: offset 66 either way.
    bool alphaPresent = (h.compression == kBiBitfields && headerSize >= 56) ||
                        (h.compression == kBiAlphaBitfields && headerSize >= 40);
    if (alphaPresent && size >= 70) h.alphaMask = U32(d + 66);
  } else {
    return Fail(error, "BMP: unknown header");
  }
  info.width = uint32_t(std::clamp<int64_t>(h.width, 0, UINT32_MAX));
  info.height = uint32_t(std::clamp<int64_t>(h.height, 0, UINT32_MAX));
  info.fileFormat = FileFormat::Bmp;
  switch (h.bitCount) {
    case 1: case 2: case 4: case 8: info.format = SourceFormat::Palette8; break;
    case 16:
      if (h.alphaMask) info.format = SourceFormat::Argb1555;
      else if ((h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) &&
               size >= 58 && U32(d + 54) == 0xF800)
        info.format = SourceFormat::Rgb565;
      else info.format = SourceFormat::Xrgb1555;
      break;
    case 24: info.format = SourceFormat::Rgb888; break;
    case 32: info.format = h.alphaMask ? SourceFormat::Argb8888 : SourceFormat::Xrgb8888; break;
    default: return Fail(error, "BMP: unsupported bit count " + std::to_string(h.bitCount));
  }
  if (h.width <= 0 || h.height <= 0) return Fail(error, "BMP: bad size");
  if (!CheckSize(uint64_t(h.width), uint64_t(h.height), error)) return false;
  // A run-length file of a few bytes can declare millions of pixels, and the decoder
  // fills and converts every one of them. A run covers at most 255 pixels in 2 bytes
  // and a line end the rest of a line; a file that claims far more pixels than that per
  // byte is refused, so that decoding costs what the file is worth.
  if ((h.compression == kBiRle8 || h.compression == kBiRle4) &&
      uint64_t(h.width) * uint64_t(h.height) > uint64_t(size) * kMaxRlePixelsPerByte)
    return Fail(error, "BMP: run-length data of " + std::to_string(size) + " bytes cannot hold " +
                           std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
  return true;
}

// 16-bit pixels by their masks, each channel widened to 8 bits with rounding so that a
// full channel stays full (SDL's own blitter turns 6-bit 63 into 254, off-white for white).
bool Expand16(SDL_Surface* s, Image* out, std::string* error) {
  if (s->w <= 0 || s->h <= 0 || !CheckSize(uint64_t(s->w), uint64_t(s->h), error))
    return Fail(error, "BMP: bad size");
  const SDL_PixelFormat* f = s->format;
  const uint32_t masks[4] = {f->Amask, f->Rmask, f->Gmask, f->Bmask};
  uint32_t shifts[4], maxes[4];
  for (int c = 0; c < 4; ++c) {
    shifts[c] = masks[c] ? uint32_t(std::countr_zero(masks[c])) : 0;
    maxes[c] = masks[c] >> shifts[c];
  }
  out->width = uint32_t(s->w);
  out->height = uint32_t(s->h);
  out->pixels.resize(size_t(out->width) * out->height);
  SDL_LockSurface(s);
  for (uint32_t y = 0; y < out->height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    for (uint32_t x = 0; x < out->width; ++x) {
      uint32_t v = U16(row + 2 * x), p = 0;
      for (int c = 0; c < 4; ++c) {
        uint32_t ch = maxes[c] ? (((v & masks[c]) >> shifts[c]) * 255 + maxes[c] / 2) / maxes[c] : 0;
        p |= std::min(ch, 255u) << (24 - 8 * c);
      }
      out->pixels[size_t(y) * out->width + x] = p;
    }
  }
  SDL_UnlockSurface(s);
  return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, Image* out, ImageInfo& info, std::string* error) {
  BmpHeader h;
  if (!ParseBmpHeader(data, size, h, info, error)) return false;
  if (!out) return true;
  if (size > size_t(INT_MAX)) return Fail(error, "BMP: too large");
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  if (!rw) return Fail(error, std::string("BMP: ") + SDL_GetError());
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return Fail(error, std::string("BMP: ") + SDL_GetError());
  if (loaded->format->BytesPerPixel == 2 && !loaded->format->palette) {
    bool ok = Expand16(loaded, out, error);
    SDL_FreeSurface(loaded);
    if (ok && !h.alphaMask)
      for (uint32_t& p : out->pixels) p |= 0xFF000000u;
    return ok;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return Fail(error, std::string("BMP: ") + SDL_GetError());
  if (argb->w <= 0 || argb->h <= 0 || !CheckSize(uint64_t(argb->w), uint64_t(argb->h), error)) {
    SDL_FreeSurface(argb);
    return Fail(error, "BMP: bad size");
  }
  out->width = uint32_t(argb->w);
  out->height = uint32_t(argb->h);
  out->pixels.resize(size_t(out->width) * out->height);
  SDL_LockSurface(argb);
  for (uint32_t y = 0; y < out->height; ++y)
    std::memcpy(out->pixels.data() + size_t(y) * out->width,
                static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
                size_t(out->width) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  // Without a declared alpha mask the fourth byte of a 32-bit pixel is padding (often 0,
  // sometimes garbage); the picture is opaque, as the files' authors saw it.
  if (!h.alphaMask)
    for (uint32_t& p : out->pixels) p |= 0xFF000000u;
  return true;
}

bool DecodeAny(const void* data, size_t size, Image* out, ImageInfo& info, std::string* error) {
  info = ImageInfo{};
  if (out) *out = Image{};
  const auto* d = static_cast<const uint8_t*>(data);
  if (!d) size = 0;
  switch (DetectFormat(data, size)) {
    case FileFormat::Png: return DecodePng(d, size, out, info, error);
    case FileFormat::Jpeg: return DecodeJpeg(d, size, out, info, error);
    case FileFormat::Bmp: return DecodeBmp(d, size, out, info, error);
    case FileFormat::Unknown: break;
  }
  return Fail(error, "not a PNG, JPEG or BMP picture");
}

}  // namespace

FileFormat DetectFormat(const void* data, size_t size) {
  const auto* d = static_cast<const uint8_t*>(data);
  if (!d) return FileFormat::Unknown;
  if (size >= 8 && std::memcmp(d, kPngSignature, 8) == 0) return FileFormat::Png;
  if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return FileFormat::Jpeg;
  if (size >= 2 && d[0] == 'B' && d[1] == 'M') return FileFormat::Bmp;
  return FileFormat::Unknown;
}

bool ReadInfo(const void* data, size_t size, ImageInfo& info, std::string* error) {
  return DecodeAny(data, size, nullptr, info, error);
}

bool CheckFile(const void* data, size_t size, ImageInfo& info, std::string* error) {
  if (!ReadInfo(data, size, info, error)) return false;
  if (info.fileFormat != FileFormat::Png) return true;
  // Each chunk is its length, its type, its data and a checksum; a file whose chunks run
  // past its end, or that ends before its last chunk, was cut off.
  const auto* d = static_cast<const uint8_t*>(data);
  size_t at = 8;
  while (size - at >= 12) {
    const uint32_t length = uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
    if (length > size - at - 12) break;
    if (std::memcmp(d + at + 4, "IEND", 4) == 0) return true;
    at += 12 + size_t(length);
  }
  return Fail(error, "PNG: the file ends inside its chunks (cut off)");
}

bool Decode(const void* data, size_t size, Image& out, ImageInfo* info, std::string* error) {
  ImageInfo local;
  return DecodeAny(data, size, &out, info ? *info : local, error);
}

uint32_t NextPowerOfTwo(uint32_t v) {
  if (v <= 1) return 1;
  if (v > (1u << 31)) return 0;
  return std::bit_ceil(v);
}

Image Stretch(const Image& src, uint32_t width, uint32_t height) {
  Image dst;
  if (src.width == 0 || src.height == 0 || width == 0 || height == 0) return dst;
  dst.width = width;
  dst.height = height;
  if (width == src.width && height == src.height) {
    dst.pixels = src.pixels;
    return dst;
  }
  dst.pixels.resize(size_t(width) * height);
  RowStretcher stretcher(src.width, src.height, width, height, dst.pixels.data());
  for (uint32_t y = 0; y < src.height; ++y) stretcher.Push(src.pixels.data() + size_t(y) * src.width);
  return dst;
}

bool DecodeTexture(const void* data, size_t size, uint32_t width, uint32_t height, Image& out,
                   ImageInfo* info, std::string* error) {
  ImageInfo local;
  ImageInfo& inf = info ? *info : local;
  inf = ImageInfo{};
  out = Image{};
  if (data && DetectFormat(data, size) == FileFormat::Png)
    return DecodePng(static_cast<const uint8_t*>(data), size, &out, inf, error, true, width, height);
  Image picture;
  if (!DecodeAny(data, size, &picture, inf, error)) return false;
  TextureSize(picture.width, picture.height, width, height);
  if (!CheckSize(width, height, error)) return false;
  if (width == picture.width && height == picture.height) out = std::move(picture);
  else out = Stretch(picture, width, height);
  return true;
}

std::vector<Image> BuildMipChain(Image level0, uint32_t levels) {
  std::vector<Image> chain;
  if (level0.width == 0 || level0.height == 0) return chain;
  chain.push_back(std::move(level0));
  while (levels == 0 || chain.size() < levels) {
    const Image& prev = chain.back();
    if (prev.width == 1 && prev.height == 1) break;
    Image next;
    next.width = std::max(1u, prev.width / 2);
    next.height = std::max(1u, prev.height / 2);
    next.pixels.resize(size_t(next.width) * next.height);
    // A side already at 1 takes its single row or column twice.
    uint32_t dx = prev.width > 1 ? 1 : 0, dy = prev.height > 1 ? 1 : 0;
    for (uint32_t y = 0; y < next.height; ++y)
      for (uint32_t x = 0; x < next.width; ++x) {
        uint32_t sx = x * 2, sy = y * 2;
        uint32_t p[4] = {prev.At(sx, sy), prev.At(sx + dx, sy), prev.At(sx, sy + dy),
                         prev.At(sx + dx, sy + dy)};
        uint32_t r = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          uint32_t sum = 2;
          for (uint32_t q : p) sum += (q >> shift) & 0xFF;
          r |= (sum / 4) << shift;
        }
        next.pixels[size_t(y) * next.width + x] = r;
      }
    chain.push_back(std::move(next));
  }
  return chain;
}

}  // namespace img
