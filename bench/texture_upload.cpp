// Loading a full-screen picture into a texture: decoding a 1280 x 720 PNG, stretching it
// over 2048 x 1024 and uploading it to the OpenGL device (offscreen), against libpng
// decoding the same file alone. The goal: the whole load within 1.2 times the decode.
// The load does more than the decode: the stretch to 2.3 times the pixels and the upload.
// Where the goal is missed, the parts measured alone in the same run (decode and stretch,
// texture made and uploaded) say how much each adds.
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
#include "platform/image/image.h"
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

// The parts of a load, for the reason of a missed goal: the decode and stretch alone...
using pngbench::BM_DecodeTexture;
BENCHMARK(BM_DecodeTexture)->Unit(benchmark::kMillisecond);

// ...and the texture made and its 2048 x 1024 texels uploaded.
void BM_UploadOnly(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const auto& file = TestPng();
  img::Image texels;
  if (!img::DecodeTexture(file.data(), file.size(), 0, 0, texels)) std::abort();
  for (auto _ : state) {
    gpu::Texture* tex = nullptr;
    if (gpu::Failed(w.dev->CreateTexture(texels.width, texels.height, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed,
                                         &tex)) ||
        gpu::Failed(tex->Update(0, nullptr, texels.pixels.data(), static_cast<int32_t>(texels.width * 4))))
      std::abort();
    tex->Release();
  }
}
BENCHMARK(BM_UploadOnly)->Unit(benchmark::kMillisecond);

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

// The reason, from the parts of this run, for each load whose goal is missed.
[[maybe_unused]] const bool kUploadWhy = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    auto ms = [&r](const char* run) {
      auto it = r.find(run);
      return it == r.end() ? -1.0 : it->second.realSeconds * 1e3;
    };
    const double libpng = ms("BM_LibpngDecode"), decode = ms("BM_DecodeTexture"), upload = ms("BM_UploadOnly");
    if (libpng <= 0 || decode < 0 || upload < 0) return;
    for (const char* run : {"BM_TextureUpload", "BM_CacheAcquire"}) {
      const double whole = ms(run);
      if (whole < 0 || whole <= 1.2 * libpng) continue;
      char text[400];
      std::snprintf(text, sizeof text,
                    "libpng's decode alone %.1f ms; the engine's decode and stretch to 2048 x 1024 (2.3 times "
                    "the pixels, the texture's power-of-two size) %.1f ms (%.2fx); the texture made and its "
                    "texels uploaded %.1f ms; the whole load %.1f ms",
                    libpng, decode, decode / libpng, upload, whole);
      goal::Why(run == std::string("BM_TextureUpload") ? "picture load+upload vs libpng decode"
                                                         : "picture through cache vs libpng decode",
                text);
    }
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
