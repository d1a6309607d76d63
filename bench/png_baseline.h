// The picture the texture benchmarks load and the baseline they are measured against:
// libpng decoding it alone. Shared so every comparison uses the same file and the same
// baseline.
#pragma once
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image/image.h"

namespace pngbench {

constexpr uint32_t kW = 1280, kH = 720;

// Artwork-like content: smooth gradients, a soft alpha edge and a little noise, so that
// the file compresses like a painted background rather than like a flat fill.
inline const std::vector<uint8_t>& TestPng() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        seed = seed * 1103515245u + 12345u;
        uint8_t n = uint8_t((seed >> 16) & 7);
        uint8_t* p = &rgba[(size_t(y) * kW + x) * 4];
        p[0] = uint8_t(x * 255 / kW + n);
        p[1] = uint8_t(y * 255 / kH + n);
        p[2] = uint8_t(((x + y) / 8) & 255);
        p[3] = uint8_t(x < 64 ? x * 4 : 255);
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) std::abort();
    out.resize(size);
    return out;
  }();
  return file;
}

struct MemReader {
  const uint8_t* data;
  size_t size, pos;
};

inline void ReadMem(png_structp png, png_bytep out, size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "eof");
  std::copy(r->data + r->pos, r->data + r->pos + n, out);
  r->pos += n;
}

// The baseline: libpng's own read of the file into 8-bit RGBA rows.
inline void BM_LibpngDecode(benchmark::State& state) {
  const auto& file = TestPng();
  std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
  std::vector<png_bytep> rows(kH);
  for (uint32_t y = 0; y < kH; ++y) rows[y] = pixels.data() + size_t(y) * kW * 4;
  for (auto _ : state) {
    MemReader r{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_read_fn(png, &r, ReadMem);
    png_read_info(png, info);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// What the texture cache runs for every picture it loads: the decode and the stretch to
// the power-of-two texture size.
inline void BM_DecodeTexture(benchmark::State& state) {
  const auto& file = TestPng();
  for (auto _ : state) {
    img::Image tex;
    if (!img::DecodeTexture(file.data(), file.size(), 0, 0, tex)) std::abort();
    benchmark::DoNotOptimize(tex.pixels.data());
  }
}

}  // namespace pngbench
