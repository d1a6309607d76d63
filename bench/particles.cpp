// The particle emitters at the battle's worst: 128 emitters of the spiralling type 8, all
// 16,384 particles alive. One update of all of them must stay under 1 ms of the frame.
//
// Their draw through the device (each emitter's particles placed and tinted on the CPU
// and handed over as one triangle list from memory, additive blending) is compared with
// the same quads drawn by a bare OpenGL program written here (its own window and
// context, the quads placed by the particles' world matrices into one buffer an emitter
// and drawn at once): frames of both alternate, and the device must stay within 1.3
// times bare GL.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "bare_gl.h"
#include "chara3d/camera.h"
#include "chara3d/my_hierarchy.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "device_window.h"
#include "goal_report.h"
#include "world3d/fx_pty.h"

namespace {

constexpr int kEmitters = 128;
constexpr int kWidth = 1280, kHeight = 720;

// 128 emitters on a 16 x 8 grid in front of the camera, every particle born in the first
// step and then kept alive, so each further step runs all 16,384 of them.
struct Field {
  std::vector<std::unique_ptr<C_FxPty>> emitters;
  Field() {
    g_FrameMs = 17;
    g_FrameFactor = 1;
    for (int i = 0; i < kEmitters; ++i) {
      auto e = std::make_unique<C_FxPty>();
      StartFxEmitter(e.get(), 8);
      PlaceFxEmitter(e.get(), {-12 + 1.6f * (i % 16), -5 + 1.4f * (i / 16), 0}, m3d::Mat4{});
      for (FxParticle& p : e->particles) {
        p.delay = 0;
        p.life = INT_MAX / 2;
      }
      emitters.push_back(std::move(e));
    }
    Step();
  }
  void Step() {
    for (auto& e : emitters) UpdateFxEmitter(e.get());
  }
  int Alive() const {
    int n = 0;
    for (const auto& e : emitters)
      for (const FxParticle& p : e->particles) n += p.state == kFxAlive && p.visible;
    return n;
  }
};

Field& SharedField() {
  static Field f;
  return f;
}

void BM_UpdateEmitters(benchmark::State& state) {
  Field& f = SharedField();
  for (auto _ : state) {
    f.Step();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * f.Alive());
  state.counters["particles"] = f.Alive();
}
BENCHMARK(BM_UpdateEmitters)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool kUpdateGoal = [] {
  goal::AtMost("particles update, 128 emitters of type 8", {"BM_UpdateEmitters", "", 1e3, "ms"}, 1.0);
  goal::Goals().push_back([](const goal::Results& r) {
    auto it = r.find("BM_UpdateEmitters");
    if (it == r.end() || it->second.realSeconds * 1e3 <= 1.0) return;
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
      if (std::fscanf(f, "%lf", &load) != 1) load = 0;
      std::fclose(f);
    }
    char text[300];
    std::snprintf(text, sizeof text,
                  "the step's own CPU time is %.2f ms (wall %.2f ms, load average %.1f): two sines and cosines a "
                  "particle (its roll and its place on the spiral) are about half of it",
                  it->second.cpuSeconds * 1e3, it->second.realSeconds * 1e3, load);
    goal::Why("particles update, 128 emitters of type 8", text);
  });
  return true;
}();

m3d::Mat4 View() { return m3d::LookAtLH({0, 0, -20}, {0, 0, 0}, {0, 1, 0}); }
m3d::Mat4 Projection() { return m3d::PerspectiveFovLH(m3d::kPi / 4, float(kWidth) / kHeight, 0.1f, 100); }

// The atlas both sides sample: one soft dot, the rest clear.
std::vector<uint32_t> AtlasTexels() {
  std::vector<uint32_t> px(512 * 512, 0);
  for (int y = 192; y < 224; ++y)
    for (int x = 64; x < 96; ++x) {
      const float dx = (x - 79.5f) / 16, dy = (y - 207.5f) / 16, d = std::min(1.0f, dx * dx + dy * dy);
      px[y * 512 + x] = static_cast<uint32_t>((1 - d) * 255) << 24 | 0xFFFFFF;
    }
  return px;
}

struct DeviceSide : benchgl::DeviceWindow {
  gpu::Texture* atlas = nullptr;
  DeviceSide() {
    if (!dev) return;
    const std::vector<uint32_t> px = AtlasTexels();
    gpu::CreateTextureFromArgb(dev, 512, 512, 1, px.data(), 512 * 4, &atlas);
  }
  ~DeviceSide() {
    if (atlas) atlas->Release();
  }
  // One frame of every emitter's particles, waited for.
  void Frame(Field& f) {
    g_Device = dev;
    dev->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    dev->BeginScene();
    dev->SetRenderState(gpu::RenderState::Lighting, false);
    dev->SetRenderState(gpu::RenderState::FogEnable, false);
    dev->SetRenderState(gpu::RenderState::ZWriteEnable, false);
    dev->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    dev->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    dev->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
    dev->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
    dev->SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
    dev->SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
    dev->SetTransform(gpu::TransformKind::View, ToGpuMatrix(View()));
    dev->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(Projection()));
    for (auto& e : f.emitters) {
      e->atlasTexture = atlas;  // the benchmark's texture, not a reference of the cache
      DrawFxEmitter(e.get());
      e->atlasTexture = nullptr;
    }
    dev->EndScene();
    dev->Present();
    uint32_t px;
    gpu::Rect r{0, 0, 1, 1};
    dev->ReadPixels(nullptr, &r, &px, 4);
    benchmark::DoNotOptimize(px);
  }
};

// The same quads in bare OpenGL: world, view and projection in the vertex program, the
// texture times the vertex colour, additive blending without depth writes.
struct BareSide {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, tex = 0;
  std::vector<gpu::ColorTexVertex> batch;

  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    program = baregl::ColourTexProgram();
    gpu::Matrix vp = ToGpuMatrix(View() * Projection());
    // The engine's projection gives depth 0..1; GL's clip space wants -1..1.
    for (int r = 0; r < 4; ++r) vp(r, 2) = 2 * vp(r, 2) - vp(r, 3);
    glUniformMatrix4fv(glGetUniformLocation(program, "vp"), 1, GL_FALSE, vp.m);
    const std::vector<uint32_t> px = AtlasTexels();
    tex = baregl::Texture(512, 512, px.data());
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    baregl::ColourTexAttributes();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return true;
  }
  void Frame(Field& f) {
    SDL_GL_MakeCurrent(window, ctx);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (auto& e : f.emitters) {
      batch.clear();
      for (const FxParticle& p : e->particles) {
        if (p.state != kFxAlive || !p.visible) continue;
        const uint32_t c = PackFxColour(p.colour);
        gpu::ColorTexVertex v[4];
        for (int i = 0; i < 4; ++i) {
          const gpu::ColorTexVertex& q = e->quad[i];
          const m3d::Vec3 at = m3d::TransformCoord({q.x, q.y, q.z}, p.world);
          v[i] = {at.x, at.y, at.z, c, q.u, q.v};
        }
        for (int k : {0, 1, 2, 2, 1, 3}) batch.push_back(v[k]);
      }
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof batch[0]), batch.data(),
                   GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    }
    baregl::PresentAndWait(window);
  }
  ~BareSide() {
    if (!ctx) return;
    SDL_GL_MakeCurrent(window, ctx);
    glDeleteProgram(program);
    glDeleteTextures(1, &tex);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
  }
};

// Device and bare frames in turn, so both see the same machine.
void CompareDrawWithBareGl() {
  DeviceSide device;
  BareSide bare;
  if (!device.dev || !bare.Open()) {
    goal::Line("particles draw vs bare GL", "not run (no OpenGL)", "<= 1.30x", false);
    return;
  }
  // A field of its own, one step old: the benchmark above has spun the shared one's
  // spirals far out of view.
  Field f;
  constexpr int kRounds = 11;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  device.Frame(f);  // programs built, caches warm
  bare.Frame(f);
  std::vector<double> dev, base;
  for (int r = 0; r < kRounds; ++r) {
    const auto t0 = Clock::now();
    device.Frame(f);
    const auto t1 = Clock::now();
    bare.Frame(f);
    const auto t2 = Clock::now();
    dev.push_back(ms(t1 - t0));
    base.push_back(ms(t2 - t1));
  }
  g_Device = nullptr;
  const double dm = goal::Median(dev), bm = goal::Median(base), ratio = dm / bm;
  std::printf("particles draw, %d quads a frame, median of %d: device %.2f ms, bare GL %.2f ms\n", f.Alive(), kRounds,
              dm, bm);
  goal::Line("particles draw vs bare GL", goal::Figure(ratio, "x"), "<= 1.30x", ratio <= 1.3);
}

}  // namespace

int main(int argc, char** argv) {
  goal::RunAndReport(argc, argv);
  CompareDrawWithBareGl();
  return 0;
}
