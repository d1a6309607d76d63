/*
 * Encodes 0xAARRGGBB pixels as an 8-bit PNG on disk, converting one row at a time into a single
 * reused buffer. WritePng checks its arguments before it opens the file, and once the file is open
 * each exit closes it and destroys the libpng structures. Errors inside libpng come back through
 * the setjmp point, which must be armed before the first call that writes.
 */
#include "platform/image/png_write.h"

#include <png.h>

#include "platform/open_log.h"

#include <cstdio>
#include <vector>

namespace img {

bool WritePng(const std::string& path, const uint32_t* argb, int width, int height, int pitch,
              bool keepAlpha) {
  if (!argb || width <= 0 || height <= 0 || pitch < width) return false;
  sys::NoteOpen(path, sys::OpenUse::Write);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  const int channels = keepAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
  // libpng reports errors by longjmp; nothing with a destructor lives between here and
  // the calls that may jump, except row, which is declared before.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = argb + static_cast<size_t>(y) * pitch;
    uint8_t* dst = row.data();
    for (int x = 0; x < width; ++x) {
      // Shifts fix the byte order whatever the machine's endianness: 0x80FF4020 goes out as FF 40
      // 20, then 80 with alpha.
      uint32_t p = src[x];
      *dst++ = static_cast<uint8_t>(p >> 16);
      *dst++ = static_cast<uint8_t>(p >> 8);
      *dst++ = static_cast<uint8_t>(p);
      if (keepAlpha) *dst++ = static_cast<uint8_t>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The stream is buffered, so a full disk may show up only when fclose flushes.
  return std::fclose(f) == 0;
}

}  // namespace img
