// The processor's pixel work on pictures, on the OpenGL device (software rasteriser,
// offscreen): one step of a patch fade over 512 x 512 texels of a 1024 x 1024 stand
// character (locks of the saved texels, the overlay and the page, the blend, the upload),
// and composing a 1280 x 720 event picture from five parts (every picture read and
// decoded, blended, and the result made into the page's texture). Beside each, a baseline
// that does the same blend in plain C++ over arrays in memory, so the figure shows what
// the device and the files add to the arithmetic.
// Goals: a fade step under 2 ms; a composed event picture under 30 ms.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/bench/bench_picture_compose
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/texture_fact.h"
#include "goal_report.h"
#include "platform/gpu/gl_device.h"
#include "platform/image/png_write.h"

namespace {

constexpr int kPage = 1024, kPatch = 512, kPatchAt = 256;
constexpr int kEventW = 1280, kEventH = 720, kPartSide = 400, kParts = 5;

// A picture with something in every channel, and an alpha that runs from clear to opaque
// (so the blends take every branch).
std::vector<uint32_t> Pixels(int w, int h, uint32_t seed, bool alphaRamp) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = alphaRamp ? uint32_t((x + y) * 255 / (w + h - 2)) : 255u;
      const uint32_t r = (x * 3 + seed) & 0xFF, g = (y * 5 + seed * 7) & 0xFF, b = ((x ^ y) + seed * 13) & 0xFF;
      px[size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return px;
}

std::pair<int32_t, int32_t> PartPosition(int i) { return {int32_t(i * 210), int32_t((i % 2) * 300)}; }
std::string PartName(int i) { return "part" + std::to_string(i) + ".png"; }

struct Rig {
  SDL_Window* window = nullptr;
  bool ok = false;
  Rig() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("orvanta-bench-compose-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    const auto page = Pixels(kPage, kPage, 1, false), patch = Pixels(kPatch, kPatch, 2, true);
    const auto base = Pixels(kEventW, kEventH, 3, false);
    img::WritePng("page.png", page.data(), kPage, kPage, kPage, true);
    img::WritePng("patch.png", patch.data(), kPatch, kPatch, kPatch, true);
    img::WritePng("event.png", base.data(), kEventW, kEventH, kEventW, true);
    for (int i = 0; i < kParts; ++i) {
      const auto part = Pixels(kPartSide, kPartSide, 10 + i, true);
      img::WritePng(PartName(i), part.data(), kPartSide, kPartSide, kPartSide, true);
    }
    gpu::PrepareGlWindowAttributes();
    window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gpu::PresentParams p;
    p.backBufferWidth = 1280;
    p.backBufferHeight = 720;
    if (!window || gpu::Failed(gpu::CreateGlDevice(window, p, &g_Device))) return;
    g_Device->SetFramePacing(false);
    SetScreenSize(1280, 720);
    RecomputeLayoutScale();
    g_TextureFact = new C_TextureFact();
    g_NowMs = 1000;
    ok = true;
  }
};

Rig& Shared() {
  static Rig rig;
  return rig;
}

// ---- the patch fade ----

void BM_PatchFadeStep(benchmark::State& state) {
  if (!Shared().ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  auto layer = std::make_unique<C_BaseCharaLayer>();
  layer->SetPicture("page.png", nullptr, 0);
  layer->StartPatchFade("patch.png", kPatchAt, kPatchAt, 1000000, 0);
  if (!layer->Front()->patchRunning) {
    state.SkipWithError("the fade did not start");
    return;
  }
  float progress = 0;
  for (auto _ : state) {
    progress = progress >= 1.0f ? 0.0f : progress + 0.01f;
    layer->PatchFadeStep(progress, 0);
    glFinish();  // the upload is done, not queued
  }
  state.counters["texels"] = kPatch * kPatch;
}
BENCHMARK(BM_PatchFadeStep)->Unit(benchmark::kMillisecond);

// The same blend over arrays: the page, the saved texels and the overlay in memory.
void BM_PatchFadeStepInMemory(benchmark::State& state) {
  std::vector<uint32_t> page = Pixels(kPage, kPage, 1, false), overlay = Pixels(kPatch, kPatch, 2, true);
  std::vector<uint32_t> backup(size_t(kPatch) * kPatch);
  for (int r = 0; r < kPatch; ++r)
    for (int c = 0; c < kPatch; ++c)
      backup[size_t(r) * kPatch + c] = page[size_t(r + kPatchAt) * kPage + kPatchAt + c];
  float progress = 0;
  for (auto _ : state) {
    progress = progress >= 1.0f ? 0.0f : progress + 0.01f;
    for (int i = 0; i < kPatch; ++i) {
      uint32_t* dst = &page[size_t(i + kPatchAt) * kPage + kPatchAt];
      const uint32_t* b = &backup[size_t(i) * kPatch];
      const uint32_t* o = &overlay[size_t(i) * kPatch];
      for (int j = 0; j < kPatch; ++j) {
        const int a = int(float(o[j] >> 24) * progress), ba = int(b[j] >> 24);
        if (a == 0 && ba == 0) continue;
        uint32_t out = uint32_t(ba + a > 255 ? 255 : ba + a) << 24;
        for (int s = 0; s <= 16; s += 8) {
          const int bc = int((b[j] >> s) & 0xFF), oc = int((o[j] >> s) & 0xFF);
          out |= uint32_t(bc + (((oc - bc) * a) >> 8)) << s;
        }
        dst[j] = out;
      }
    }
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PatchFadeStepInMemory)->Unit(benchmark::kMillisecond);

// ---- the composed event picture ----

void BM_ComposeEventPicture(benchmark::State& state) {
  if (!Shared().ok) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  std::vector<std::string> names;
  std::vector<std::pair<int32_t, int32_t>> positions;
  for (int i = 0; i < kParts; ++i) {
    names.push_back(PartName(i));
    positions.push_back(PartPosition(i));
  }
  auto layer = std::make_unique<C_BaseCharaLayer>();
  for (auto _ : state) {
    layer->ComposePictureParts("event.png", names, positions, 0);
    glFinish();
  }
  if (!layer->Front()->texture || layer->Front()->width != kEventW) state.SkipWithError("nothing was composed");
}
BENCHMARK(BM_ComposeEventPicture)->Unit(benchmark::kMillisecond);

// The same five blends over arrays, with the borrowed edge colours of clear texels.
void BM_ComposeEventPictureInMemory(benchmark::State& state) {
  const std::vector<uint32_t> source = Pixels(kEventW, kEventH, 3, false);
  std::vector<std::vector<uint32_t>> parts;
  for (int i = 0; i < kParts; ++i) parts.push_back(Pixels(kPartSide, kPartSide, 10 + i, true));
  std::vector<uint32_t> base;
  for (auto _ : state) {
    base = source;
    for (int k = 0; k < kParts; ++k) {
      const auto [px, py] = PartPosition(k);
      const uint32_t* m = parts[k].data();
      for (int r = 0; r < kPartSide; ++r)
        for (int c = 0; c < kPartSide; ++c) {
          uint32_t& p = base[size_t(py + r) * kEventW + px + c];
          const uint32_t t = m[size_t(r) * kPartSide + c];
          const int a = int(t >> 24), sum = a + int(p >> 24);
          uint32_t colour = 0;
          for (int s = 0; s <= 16; s += 8) {
            const int pc = int((p >> s) & 0xFF), mc = int((t >> s) & 0xFF);
            colour |= uint32_t(pc + ((a * (mc - pc)) >> 8)) << s;
          }
          if (sum == 0) {
            const int at[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& n : at) {
              if (n[0] < 0 || n[0] >= kPartSide || n[1] < 0 || n[1] >= kPartSide) continue;
              const uint32_t q = m[size_t(n[0]) * kPartSide + n[1]];
              if ((q >> 24) && (q & 0xFFFFFF) != 0xFFFFFF) {
                colour = q & 0xFFFFFF;
                break;
              }
            }
          }
          p = uint32_t(sum > 255 ? 255 : sum) << 24 | colour;
        }
    }
    benchmark::DoNotOptimize(base.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeEventPictureInMemory)->Unit(benchmark::kMillisecond);

// The engine's figure against its goal, with the in-memory blend beside it.
bool GoalBesideBaseline(std::string name, std::string run, std::string baseline, double limitMs) {
  goal::Goals().push_back([=](const goal::Results& r) {
    double v = 0, b = 0;
    const std::string target = "< " + goal::Figure(limitMs, "ms");
    if (!goal::Read(r, {run, "", 1e3, "ms"}, &v)) return goal::Line(name, "not measured", target, false);
    std::string figure = goal::Figure(v, "ms");
    if (goal::Read(r, {baseline, "", 1e3, "ms"}, &b)) figure += " (in memory " + goal::Figure(b, "ms") + ")";
    goal::Line(name, figure, target, v < limitMs);
  });
  return true;
}

const bool kFadeGoal =
    GoalBesideBaseline("patch-fade step, 512 x 512 texels", "BM_PatchFadeStep", "BM_PatchFadeStepInMemory", 2.0);
const bool kComposeGoal = GoalBesideBaseline("1280 x 720 event picture from 5 parts", "BM_ComposeEventPicture",
                                             "BM_ComposeEventPictureInMemory", 30.0);

}  // namespace

ORVANTA_BENCH_MAIN()
