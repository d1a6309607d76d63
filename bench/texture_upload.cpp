// Loading a full-screen picture into a texture: decoding a 1280 x 720 PNG, stretching it
// over 2048 x 1024 and uploading it to the OpenGL device (offscreen), against libpng
// decoding the same file alone. The goal: the whole load within 1.2 times the decode.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/device.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/gl_device.h"

namespace {

constexpr uint32_t kW = 1280, kH = 720;

// Artwork-like content: smooth gradients, a soft alpha edge and a little noise, so that
// the file compresses like a painted background rather than like a flat fill.
const std::vector<uint8_t>& TestPng() {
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

void ReadMem(png_structp png, png_bytep out, size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (n > r->size - r->pos) png_error(png, "eof");
  std::copy(r->data + r->pos, r->data + r->pos + n, out);
  r->pos += n;
}

// The baseline: libpng's own read of the file into 8-bit RGBA rows.
void BM_LibpngDecode(benchmark::State& state) {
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
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

struct Window {
  SDL_Window* window = nullptr;
  gpu::Device* dev = nullptr;
  Window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    gpu::PrepareGlWindowAttributes();
    window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gpu::PresentParams p;
    p.backBufferWidth = 1280;
    p.backBufferHeight = 720;
    if (!window || gpu::Failed(gpu::CreateGlDevice(window, p, &dev))) dev = nullptr;
    if (dev) dev->SetFramePacing(false);
  }
  ~Window() {
    if (dev) dev->Release();
    if (window) SDL_DestroyWindow(window);
  }
};

Window& Shared() {
  static Window w;
  return w;
}

// Decode, stretch and upload: what every picture load of the cache costs on the device.
void BM_TextureUpload(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const auto& file = TestPng();
  for (auto _ : state) {
    gpu::Texture* tex = nullptr;
    if (gpu::Failed(CreateTextureFromFileInMemory(w.dev, file.data(), file.size(), 0, 0, 1, gpu::Pool::Managed,
                                                  gpu::TextureFilter::Linear, gpu::TextureFilter::Linear, &tex)))
      std::abort();
    tex->Release();
  }
}
BENCHMARK(BM_TextureUpload)->Unit(benchmark::kMillisecond);

// The same through the cache by name: the loose file read as well, the entry filled in.
void BM_CacheAcquire(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "orvanta-bench-texture";
  std::filesystem::create_directories(dir);
  const auto& file = TestPng();
  std::ofstream(dir / "bg.png", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  g_Device = w.dev;
  C_TextureFact cache;
  for (auto _ : state) {
    if (!cache.Acquire("bg.png", 1)) std::abort();
    cache.Release("bg.png");
  }
  g_Device = nullptr;
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CacheAcquire)->Unit(benchmark::kMillisecond);

}  // namespace
