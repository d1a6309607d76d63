// Cost of the device's draw path on the headless software rasteriser: screen quads the
// way the 2D layers draw them (state changes, a texture, one strip each), and lit,
// fogged 3D quads. The frame budget of the engine is 16.7 ms per frame at 60 Hz.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <cstdlib>
#include <vector>

#include "platform/gpu/gl_device.h"

namespace {

struct Window {
  SDL_Window* window = nullptr;
  gpu::Device* dev = nullptr;
  gpu::Texture* tex = nullptr;
  Window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    gpu::PrepareGlWindowAttributes();
    window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gpu::PresentParams p;
    p.backBufferWidth = 1280;
    p.backBufferHeight = 720;
    if (!window || gpu::Failed(gpu::CreateGlDevice(window, p, &dev))) dev = nullptr;
    if (dev) {
      dev->SetFramePacing(false);
      std::vector<uint32_t> px(256 * 256, 0xC0FF8040);
      gpu::CreateTextureFromArgb(dev, 256, 256, 1, px.data(), 256 * 4, &tex);
    }
  }
  ~Window() {
    if (tex) tex->Release();
    if (dev) dev->Release();
    if (window) SDL_DestroyWindow(window);
  }
};

Window& Shared() {
  static Window w;
  return w;
}

void BM_ScreenQuads(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  gpu::Device* d = w.dev;
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    d->SetRenderState(gpu::RenderState::Lighting, false);
    d->SetRenderState(gpu::RenderState::ZEnable, false);
    d->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
    d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
    d->SetTexture(0, w.tex);
    d->SetVertexFormat(gpu::Fvf::kScreen);
    for (int i = 0; i < quads; ++i) {
      float x = static_cast<float>((i * 37) % 1024), y = static_cast<float>((i * 53) % 464);
      gpu::ScreenVertex q[4] = {{x, y, 0, 1, 0xFFFFFFFF, 0, 0}, {x + 256, y, 0, 1, 0xFFFFFFFF, 1, 0},
                                {x, y + 256, 0, 1, 0xFFFFFFFF, 0, 1}, {x + 256, y + 256, 0, 1, 0xFFFFFFFF, 1, 1}};
      d->SetRenderState(gpu::RenderState::TextureFactor, 0xFF000000u | static_cast<uint32_t>(i));
      d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
    }
    d->Present();
    uint32_t px;
    gpu::Rect r{0, 0, 1, 1};
    d->ReadPixels(nullptr, &r, &px, 4);  // waits for the frame to finish
    benchmark::DoNotOptimize(px);
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_ScreenQuads)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_LitFoggedQuads(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  gpu::Device* d = w.dev;
  gpu::Matrix proj = gpu::Matrix::Identity();
  proj(0, 0) = 2 / 64.0f;
  proj(1, 1) = 2 / 36.0f;
  proj(2, 2) = 1 / 100.0f;
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    d->SetRenderState(gpu::RenderState::Lighting, true);
    d->SetRenderState(gpu::RenderState::ZEnable, true);
    d->SetRenderState(gpu::RenderState::FogEnable, true);
    d->SetRenderState(gpu::RenderState::FogVertexMode, gpu::FogMode::Linear);
    d->SetRenderStateF(gpu::RenderState::FogStart, 1);
    d->SetRenderStateF(gpu::RenderState::FogEnd, 30);
    gpu::Light l;
    l.direction = {0.66f, -0.53f, 0.53f};
    d->SetLight(0, l);
    d->LightEnable(0, true);
    d->SetTransform(gpu::TransformKind::Projection, proj);
    d->SetTexture(0, w.tex);
    d->SetVertexFormat(gpu::Fvf::kNormalTex);
    for (int i = 0; i < quads; ++i) {
      float z = 2.0f + static_cast<float>(i % 40);
      gpu::NormalTexVertex q[4] = {{-8, 4, z, 0, 0, -1, 0, 0}, {8, 4, z, 0, 0, -1, 1, 0},
                                   {-8, -4, z, 0, 0, -1, 0, 1}, {8, -4, z, 0, 0, -1, 1, 1}};
      gpu::Matrix world = gpu::Matrix::Identity();
      world(3, 0) = static_cast<float>(i % 7) - 3.0f;
      d->SetTransform(gpu::TransformKind::World, world);
      d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
    }
    d->Present();
    uint32_t px;
    gpu::Rect r{0, 0, 1, 1};
    d->ReadPixels(nullptr, &r, &px, 4);
    benchmark::DoNotOptimize(px);
  }
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_LitFoggedQuads)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Each case is one whole frame: it must fit the 60 Hz budget.
[[maybe_unused]] const bool kGoals = [] {
  for (const char* run : {"BM_ScreenQuads/16", "BM_ScreenQuads/128", "BM_LitFoggedQuads/64", "BM_LitFoggedQuads/512"})
    goal::AtMost(std::string("device frame, ") + run, {run, "", 1e3, "ms"}, 16.7);
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
