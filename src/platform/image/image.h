// Picture files (PNG, JPEG, BMP) decoded from memory into 32-bit pixels, and the
// power-of-two stretch that turns a picture into a texture.
//
// The texture code depends on the stretch: a picture of w x h becomes a texture of
// NextPowerOfTwo(w) x NextPowerOfTwo(h) with the picture filling all of it, and the layers
// compute their texture coordinates from w / texture width and h / texture height. Padding
// instead of stretching would misplace every quad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace img {

enum class FileFormat { Unknown, Bmp, Jpeg, Png };

// How the file stores its pixels, as the picture information reports it; decoding always
// yields 0xAARRGGBB whatever this says.
enum class SourceFormat {
  Unknown,
  Argb8888,   // 8 bits per channel with alpha
  Xrgb8888,   // 8 bits per channel, no alpha (24-bit PNG, colour JPEG, 32-bit BMP)
  Rgb888,     // 24-bit BMP
  Rgb565,     // 16-bit BMP with 5-6-5 masks
  Xrgb1555,   // 16-bit BMP without masks
  Argb1555,   // 16-bit BMP with an alpha mask
  Palette8,   // palettised (1, 2, 4 or 8 bits per index)
  L8,         // grey
  A8L8,       // grey with alpha
  L16,        // 16-bit grey
  Argb16,     // 16 bits per channel (colour PNG)
};

// What the picture information of a file holds. depth and mipLevels are always 1 for the
// formats read here.
struct ImageInfo {
  uint32_t width = 0, height = 0;
  uint32_t depth = 1, mipLevels = 1;
  SourceFormat format = SourceFormat::Unknown;
  FileFormat fileFormat = FileFormat::Unknown;
};

// std::allocator that leaves new elements uninitialised: every decoder writes each pixel,
// and clearing a full-screen texture first costs a fifth of stretching it.
template <class T>
struct UninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PixelVector = std::vector<uint32_t, UninitAllocator<uint32_t>>;

// Pixels as 0xAARRGGBB, row-major, the top row first.
struct Image {
  uint32_t width = 0, height = 0;
  PixelVector pixels;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// Larger pictures are refused before anything is allocated: a corrupt header must not be
// able to ask for gigabytes.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;  // 256 MB of pixels

// By the first bytes: PNG signature, JPEG start-of-image, "BM".
FileFormat DetectFormat(const void* data, size_t size);

// The header only: size and pixel layout. False with a message for unreadable data.
bool ReadInfo(const void* data, size_t size, ImageInfo& info, std::string* error = nullptr);

// What can be known of a file without decoding its pixels: the header, as ReadInfo reads
// it, and for PNG that every chunk lies inside the file up to the last one. Costs about
// what the header does, whatever the picture's size; a picture it passes can still fail
// to decode (corrupt compressed data).
bool CheckFile(const void* data, size_t size, ImageInfo& info, std::string* error = nullptr);

// The whole picture. Every error (unknown format, truncated or corrupt data, a size above
// the limits) returns false with a message and leaves out empty.
// - PNG: every colour type and depth; palette with transparency, grey and 16-bit data are
//   expanded; 16-bit samples are scaled (rounded) to 8 bits; no gamma correction.
// - JPEG: grey and colour; CMYK is refused; a stream that the decoder warns about
//   (truncated, corrupt entropy data) is refused rather than shown half grey.
// - BMP: 1, 4, 8 bits palettised, RLE4, RLE8, 16 (5-5-5 or masks), 24, 32, OS/2 headers,
//   top-down rows. Alpha is taken only from a declared alpha mask (bit-field compression);
//   a plain 32-bit file's fourth byte is padding and the picture is opaque.
bool Decode(const void* data, size_t size, Image& out, ImageInfo* info = nullptr,
            std::string* error = nullptr);

// The smallest power of two >= v (1 for 0); 0 when it would not fit in 32 bits.
uint32_t NextPowerOfTwo(uint32_t v);

// Bilinear resampling to width x height (both at least 1), channels filtered separately
// (straight alpha). Destination pixel (dx, dy) samples the source at
//   sx = (dx + 0.5) * srcWidth / width - 0.5   (and likewise sy),
// so pixel centres line up and the edges are not shifted; positions outside the source
// clamp to its edge pixels. Weights are quantised to 1/256 and each of the two passes
// (horizontal, then vertical) rounds to the nearest value. A size equal to the source's is
// an exact copy.
Image Stretch(const Image& src, uint32_t width, uint32_t height);

// The texture's level-0 pixels: the decoded picture stretched to width x height, or, when
// both are 0, to the picture's size rounded up to powers of two. info (when given) gets the
// picture's own information.
bool DecodeTexture(const void* data, size_t size, uint32_t width, uint32_t height, Image& out,
                   ImageInfo* info = nullptr, std::string* error = nullptr);

// Smaller levels from a level: each halves the sides (never below 1) by averaging 2 x 2 (or
// 2 x 1) blocks, rounded. levels = 0 builds down to 1 x 1; the result starts with level 0.
std::vector<Image> BuildMipChain(Image level0, uint32_t levels);

}  // namespace img
