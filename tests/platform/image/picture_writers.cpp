/*
 * Builds complete PNG, JPEG and BMP files as byte vectors from plain descriptions of their
 * contents. PNG data flows from libpng through a write callback into the result, JPEG data is
 * copied out of a buffer that TurboJPEG allocates, and BMP headers are put together field by field
 * in little-endian order. Library errors abort the process instead of returning, so a caller gets
 * a finished file or nothing. The functions share no state between calls.
 */
#include "picture_writers.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fixtures {

namespace {

// The io pointer is the output vector registered in WritePng, so each chunk is appended in the
// order libpng emits it.
void PngWrite(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Memory needs no flushing, but a null callback would make libpng fall back to its stdio flush.
void PngFlush(png_structp) {}

// Low byte first; bits above the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

Bytes WritePng(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it must be set before the writing
  // calls below.
  if (setjmp(png_jmpbuf(png))) std::abort();  // a bad fixture is a bug in the test
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (uint32_t c : s.palette) pal.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
  if (!s.trns.empty()) {
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
    } else {
      png_color_16 key{};
      // Joins two big-endian bytes: 0x01, 0x02 gives 0x0102.
      auto sample = [&](size_t i) { return uint16_t(s.trns[2 * i] << 8 | s.trns[2 * i + 1]); };
      if (s.colorType == PNG_COLOR_TYPE_GRAY) key.gray = sample(0);
      else key.red = sample(0), key.green = sample(1), key.blue = sample(2);
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  if (s.interlaced) png_set_interlace_handling(png);
  // The row length comes from the data itself, so height must not be zero and rows must hold
  // equally long rows.
  size_t rowBytes = s.rows.size() / s.height;
  std::vector<png_bytep> rows(s.height);
  for (uint32_t y = 0; y < s.height; ++y)
    rows[y] = const_cast<png_bytep>(s.rows.data() + y * rowBytes);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes WriteJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool grey) {
  tjhandle tj = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  int rc;
  if (grey) {
    std::vector<uint8_t> g(pixels.size());
    // Grey takes the lowest byte, the blue channel.
    for (size_t i = 0; i < pixels.size(); ++i) g[i] = uint8_t(pixels[i]);
    rc = tjCompress2(tj, g.data(), int(width), int(width), int(height), TJPF_GRAY, &buf, &size,
                     TJSAMP_GRAY, 100, 0);
  } else {
    // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A.
    rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(pixels.data()), int(width),
                     int(width) * 4, int(height), TJPF_BGRA, &buf, &size, TJSAMP_444, 100, 0);
  }
  if (rc != 0) std::abort();
  // Copy first: the buffer belongs to TurboJPEG and goes back through tjFree.
  Bytes out(buf, buf + size);
  tjFree(buf);
  tjDestroy(tj);
  return out;
}

Bytes WriteBmp(const BmpSpec& s) {
  Bytes h;  // info header plus masks plus palette
  Put32(h, s.headerSize);
  if (s.headerSize == 12) {
    Put16(h, uint32_t(s.width));
    Put16(h, uint32_t(s.height));
    Put16(h, 1);
    Put16(h, s.bitCount);
    // The 12-byte header goes with three-byte palette entries, without the fourth byte used below.
    for (uint32_t c : s.palette) h.push_back(uint8_t(c)), h.push_back(uint8_t(c >> 8)), h.push_back(uint8_t(c >> 16));
  } else {
    Put32(h, uint32_t(s.width));
    Put32(h, uint32_t(s.height));
    Put16(h, 1);
    Put16(h, s.bitCount);
    Put32(h, s.compression);
    Put32(h, uint32_t(s.pixels.size()));
    Put32(h, 2835);
    Put32(h, 2835);
    Put32(h, uint32_t(s.palette.size()));
    Put32(h, 0);
    if (s.headerSize > 40) {
      // Four masks bring the header from 40 to 56 bytes; absent ones are written as zero.
      for (size_t i = 0; i < 4; ++i) Put32(h, i < s.masks.size() ? s.masks[i] : 0);
      if (s.headerSize >= 108) Put32(h, 0x57696E20);  // colour space "Win "
      while (h.size() < s.headerSize) h.push_back(0);
    } else {
      for (uint32_t m : s.masks) Put32(h, m);
    }
    for (uint32_t c : s.palette) Put32(h, c & 0xFFFFFF);
  }
  Bytes f = {'B', 'M'};
  Put32(f, uint32_t(14 + h.size() + s.pixels.size()));
  Put32(f, 0);
  // Pixel offset: 14 bytes of file header plus everything in h. A 40-byte header without masks or
  // palette gives 54.
  Put32(f, uint32_t(14 + h.size()));
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  return f;
}

}  // namespace fixtures
