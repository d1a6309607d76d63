// Loading a full-screen picture into a texture: decoding a 1280 x 720 PNG, stretching it
// over 2048 x 1024 and uploading it to the OpenGL device (offscreen), against libpng
// decoding the same file alone. The goal: the whole load within 1.2 times the decode.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "device_window.h"
#include "goal_report.h"
#include <png.h>

#include "png_baseline.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/render_device.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/gl_device.h"

namespace {

using pngbench::kH;
using pngbench::kW;
using pngbench::TestPng;
using pngbench::BM_LibpngDecode;

BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

using Window = benchgl::DeviceWindow;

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

[[maybe_unused]] const bool kUploadGoal =
    goal::RatioAtMost("picture load+upload vs libpng decode", {"BM_TextureUpload"}, {"BM_LibpngDecode"}, 1.2);
[[maybe_unused]] const bool kCacheGoal =
    goal::RatioAtMost("picture through cache vs libpng decode", {"BM_CacheAcquire"}, {"BM_LibpngDecode"}, 1.2);

}  // namespace

ORVANTA_BENCH_MAIN()
