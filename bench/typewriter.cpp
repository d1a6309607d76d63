// Cost of typing a message window on the headless software rasteriser: a window of up to
// four lines of 40 full-width characters (20 to 160 glyphs, to show how the cost grows
// with the text), typed at once (show-all), and the glyph work alone (rasterise at twice
// the font size, copy into the glyph texture, upload). The goal is under 30 microseconds
// a glyph for the full window, so a show-all of it stays well inside one 16.7 ms frame.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/bench/bench_typewriter
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "device_window.h"
#include "goal_report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/window_layer.h"
#include "platform/font/font.h"
#include "platform/gpu/gl_device.h"

namespace {

const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
constexpr int kGlyphs = 160;  // a full window

// The device window with the 2D states the typewriter draws with, as the game's device.
struct Window : benchgl::DeviceWindow {
  Window() {
    if (dev) {
      g_Device = dev;
      SetDefaultRenderStates(1);
      dev->SetRenderState(gpu::RenderState::Lighting, false);
    }
  }
  ~Window() { g_Device = nullptr; }
};

Window& Shared() {
  static Window w;
  return w;
}

// `glyphs` different kana (at most 160): hiragana, then katakana.
std::string WindowText(int glyphs = kGlyphs) {
  std::string s;
  int n = 0;
  for (int c = 0x829F; c <= 0x82F1 && n < glyphs; ++c, ++n) s += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  for (int c = 0x8340; c <= 0x8396 && n < glyphs; ++c) {
    if (c == 0x837F) continue;
    s += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    ++n;
  }
  return s;
}

// Waits for the rasteriser: one pixel of the target read back.
void Sync(gpu::Device* d, C_Sprite* target) {
  gpu::Surface* s = nullptr;
  if (!target || !target->texture || gpu::Failed(target->texture->GetSurfaceLevel(0, &s))) return;
  uint32_t px = 0;
  gpu::Rect r{0, 0, 1, 1};
  d->ReadPixels(s, &r, &px, 4);
  s->Release();
}

void BM_TypeFullWindow(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  C_WindowLayer win;
  win.SetWindow(kWindowMessage, 1280, 200, 0, 0, 0, 0);
  // 40 full-width characters of about 30 pixels fit in 1250; the 80-byte rule breaks.
  win.SetTextArea(10, 10, 1260, 190);
  win.SetFont(0, 30, kGothic, 0);
  win.Show(0);
  const int glyphs = static_cast<int>(state.range(0));
  const std::string text = WindowText(glyphs);
  for (auto _ : state) {
    win.SetText(text.c_str(), 0);
    win.ShowAllText();
    win.RenderPendingText();
    Sync(w.dev, win.textTarget);
  }
  state.SetItemsProcessed(state.iterations() * glyphs);
  // Seconds a glyph (printed with its SI prefix: 30u is 30 microseconds).
  state.counters["per_glyph"] =
      benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The CPU time is the process's (the rasteriser's threads too), so that wall time beyond
// it shows as waiting for the rasteriser or for a core.
BENCHMARK(BM_TypeFullWindow)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The glyph work without the draws: rasterise, copy into the texels, upload.
void BM_GlyphRasteriseAndUpload(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  auto f = font::OpenFont({kGothic, 60, 0, false});
  gpu::Texture* tex = nullptr;
  if (!f || gpu::Failed(w.dev->CreateTexture(60, 60, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &tex))) {
    state.SkipWithError("no font or texture");
    return;
  }
  const std::string text = WindowText();
  font::Glyph g;
  const font::TextMetrics& tm = f->GetTextMetrics();
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      const uint32_t code = (static_cast<uint8_t>(text[i]) << 8) | static_cast<uint8_t>(text[i + 1]);
      f->GetGlyph(code, g);
      gpu::LockedRect lr{};
      if (gpu::Failed(tex->LockRect(0, &lr, nullptr, gpu::LockFlags::Discard))) continue;
      font::CopyGlyphToTexels(g, tm.ascent, tm.height, static_cast<uint32_t*>(lr.bits), 60, 60, lr.pitch / 4);
      tex->UnlockRect(0);
    }
  }
  tex->Release();
  state.SetItemsProcessed(state.iterations() * kGlyphs);
  state.counters["per_glyph"] =
      benchmark::Counter(kGlyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GlyphRasteriseAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

[[maybe_unused]] const bool kGoal =
    goal::AtMost("typing a whole window at once, a glyph", {"BM_TypeFullWindow/160", "per_glyph", 1e6, "us"}, 30);
[[maybe_unused]] const bool kWhy = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    auto typing = r.find("BM_TypeFullWindow/160/real_time/process_time");
    if (typing == r.end()) typing = r.find("BM_TypeFullWindow/160");
    auto glyphs = r.find("BM_GlyphRasteriseAndUpload/real_time");
    if (glyphs == r.end()) glyphs = r.find("BM_GlyphRasteriseAndUpload");
    if (typing == r.end()) return;
    const double wall = typing->second.realSeconds * 1e6 / 160, cpu = typing->second.cpuSeconds * 1e6 / 160;
    if (wall <= 30) return;
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
      if (std::fscanf(f, "%lf", &load) != 1) load = 0;
      std::fclose(f);
    }
    char text[400];
    std::snprintf(text, sizeof text,
                  "%.1f us a glyph of wall time, %.1f us of the process's CPU (every thread, the rasteriser's "
                  "too); the raster and upload alone %.1f us; the machine's load average %.0f on %ld cores "
                  "when it ran",
                  wall, cpu, glyphs == r.end() ? 0.0 : glyphs->second.realSeconds * 1e6 / kGlyphs, load,
                  sysconf(_SC_NPROCESSORS_ONLN));
    goal::Why("typing a whole window at once, a glyph", text);
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
