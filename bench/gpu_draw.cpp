// Cost of the device's draw path on the headless software rasteriser: screen quads the
// way the 2D layers draw them (state changes, a texture, one strip each), and lit,
// fogged 3D quads. The frame budget of the engine is 16.7 ms per frame at 60 Hz.
//
// The lit, fogged draw is also compared with the same draw in bare OpenGL (its own
// window and context, a program of the same lighting, fog and texturing, one strip from
// memory per draw with the world matrix changed each time): frames of 512 draws through
// the device and through bare GL alternate, and the medians, their ratio and the goal
// (the device within 1.2 times bare GL) are printed after the benchmarks as
//   GOAL name | figure | goal | meets|misses
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bare_gl.h"
#include "platform/gpu/gl_device.h"
#include "device_window.h"
#include "goal_report.h"

namespace {

// The device window with one texture the quads sample.
struct Window : benchgl::DeviceWindow {
  gpu::Texture* tex = nullptr;
  Window() {
    if (dev) {
      std::vector<uint32_t> px(256 * 256, 0xC0FF8040);
      gpu::CreateTextureFromArgb(dev, 256, 256, 1, px.data(), 256 * 4, &tex);
    }
  }
  ~Window() {
    if (tex) tex->Release();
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
  using Clock = std::chrono::steady_clock;
  double submitMs = 0, finishMs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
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
    const auto t1 = Clock::now();
    d->Present();
    uint32_t px;
    gpu::Rect r{0, 0, 1, 1};
    d->ReadPixels(nullptr, &r, &px, 4);  // waits for the frame to finish
    benchmark::DoNotOptimize(px);
    submitMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    finishMs += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  }
  state.SetItemsProcessed(state.iterations() * quads);
  // The device's own share of a frame (the draws handed over) and the rasteriser's (the
  // blending of every quad's 256 x 256 pixels, waited for with the present).
  if (state.iterations() > 0) {
    state.counters["submit_ms"] = submitMs / double(state.iterations());
    state.counters["finish_ms"] = finishMs / double(state.iterations());
  }
}
BENCHMARK(BM_ScreenQuads)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

gpu::Matrix LitProjection() {
  gpu::Matrix proj = gpu::Matrix::Identity();
  proj(0, 0) = 2 / 64.0f;
  proj(1, 1) = 2 / 36.0f;
  proj(2, 2) = 1 / 100.0f;
  return proj;
}

const gpu::Vec3 kLightDirection{0.66f, -0.53f, 0.53f};
constexpr float kFogStart = 1, kFogEnd = 30;

// The quad of draw i: further away each time, shifted sideways by its world matrix. Full
// size (scale 1) each covers about a tenth of the screen; at scale 0.01 a pixel or none,
// which leaves what a draw costs besides its pixels.
float QuadDepth(int i) { return 2.0f + static_cast<float>(i % 40); }
float QuadShift(int i) { return static_cast<float>(i % 7) - 3.0f; }

// One frame of lit, fogged quads through the device, waited for.
// submitMs (when given) gets the part before the present: the draws handed to the device.
void DeviceLitFrame(Window& w, int quads, float scale = 1, double* submitMs = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  gpu::Device* d = w.dev;
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  d->SetRenderState(gpu::RenderState::Lighting, true);
  d->SetRenderState(gpu::RenderState::ZEnable, true);
  d->SetRenderState(gpu::RenderState::FogEnable, true);
  d->SetRenderState(gpu::RenderState::FogVertexMode, gpu::FogMode::Linear);
  d->SetRenderStateF(gpu::RenderState::FogStart, kFogStart);
  d->SetRenderStateF(gpu::RenderState::FogEnd, kFogEnd);
  gpu::Light l;
  l.direction = kLightDirection;
  d->SetLight(0, l);
  d->LightEnable(0, true);
  d->SetTransform(gpu::TransformKind::Projection, LitProjection());
  d->SetTexture(0, w.tex);
  d->SetVertexFormat(gpu::Fvf::kNormalTex);
  for (int i = 0; i < quads; ++i) {
    float z = QuadDepth(i);
    gpu::NormalTexVertex q[4] = {{-8 * scale, 4 * scale, z, 0, 0, -1, 0, 0}, {8 * scale, 4 * scale, z, 0, 0, -1, 1, 0},
                                 {-8 * scale, -4 * scale, z, 0, 0, -1, 0, 1}, {8 * scale, -4 * scale, z, 0, 0, -1, 1, 1}};
    gpu::Matrix world = gpu::Matrix::Identity();
    world(3, 0) = QuadShift(i);
    d->SetTransform(gpu::TransformKind::World, world);
    d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
  }
  if (submitMs)
    *submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  d->Present();
  uint32_t px;
  gpu::Rect r{0, 0, 1, 1};
  d->ReadPixels(nullptr, &r, &px, 4);  // waits for the frame to finish
  benchmark::DoNotOptimize(px);
}

void BM_LitFoggedQuads(benchmark::State& state) {
  Window& w = Shared();
  if (!w.dev) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) DeviceLitFrame(w, quads);
  state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_LitFoggedQuads)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Each case is one whole frame: it must fit the 60 Hz budget.
[[maybe_unused]] const bool kGoals = [] {
  for (const char* run : {"BM_ScreenQuads/16", "BM_ScreenQuads/128", "BM_LitFoggedQuads/64", "BM_LitFoggedQuads/512"})
    goal::AtMost(std::string("device frame, ") + run, {run, "", 1e3, "ms"}, 16.7);
  goal::Goals().push_back([](const goal::Results& r) {
    for (int quads : {16, 128}) {
      const std::string run = "BM_ScreenQuads/" + std::to_string(quads);
      auto it = r.find(run);
      if (it == r.end() || it->second.realSeconds * 1e3 <= 16.7) continue;
      char text[400];
      std::snprintf(text, sizeof text,
                    "handing the %d draws over %.2f ms; the rasterising of their %.1f million blended, textured "
                    "pixels (%.1f screens) and the present %.2f ms",
                    quads, goal::CounterOf(r, run, "submit_ms"), quads * 65536 / 1e6, quads * 65536 / (1280.0 * 720),
                    goal::CounterOf(r, run, "finish_ms"));
      goal::Why("device frame, " + run, text);
    }
  });
  return true;
}();

}  // namespace

namespace {

// The same lit, fogged, textured quads in bare OpenGL: white material and light, a
// directional light, linear fog on the view depth, the texture modulated by the lit colour.
struct BareLit {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, tex = 0;
  GLint worldView = -1, normalMat = -1;

  bool Open() {
    if (!baregl::OpenWindow(1280, 720, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    const char* vs =
        "#version 330 core\n"
        "in vec3 p; in vec3 n; in vec2 t;\n"
        "uniform mat4 wv, proj; uniform mat3 nm; uniform vec3 toLight; uniform vec2 fog;\n"
        "out vec4 c; out vec2 uv; out float f;\n"
        "void main() {\n"
        "  vec4 v = wv * vec4(p, 1.0);\n"
        "  c = vec4(vec3(max(dot(normalize(nm * n), toLight), 0.0)), 1.0);\n"
        "  f = clamp((fog.y - v.z) / (fog.y - fog.x), 0.0, 1.0);\n"
        "  uv = t;\n"
        "  gl_Position = proj * v;\n"
        "}\n";
    const char* fs =
        "#version 330 core\n"
        "in vec4 c; in vec2 uv; in float f; uniform sampler2D s; out vec4 o;\n"
        "void main() { vec4 x = texture(s, uv) * c; o = vec4(mix(vec3(0.0), x.rgb, f), x.a); }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "n", "t"});
    glUseProgram(program);
    worldView = glGetUniformLocation(program, "wv");
    normalMat = glGetUniformLocation(program, "nm");
    gpu::Matrix proj = LitProjection();
    // The engine's projection gives depth 0..1; GL's clip space wants -1..1.
    for (int c = 0; c < 4; ++c) proj(c, 2) = 2 * proj(c, 2) - proj(c, 3);
    glUniformMatrix4fv(glGetUniformLocation(program, "proj"), 1, GL_FALSE, proj.m);
    float len = std::sqrt(kLightDirection.x * kLightDirection.x + kLightDirection.y * kLightDirection.y +
                          kLightDirection.z * kLightDirection.z);
    glUniform3f(glGetUniformLocation(program, "toLight"), -kLightDirection.x / len, -kLightDirection.y / len,
                -kLightDirection.z / len);
    glUniform2f(glGetUniformLocation(program, "fog"), kFogStart, kFogEnd);
    glUniform1i(glGetUniformLocation(program, "s"), 0);
    std::vector<uint32_t> px(256 * 256, 0xC0FF8040);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(gpu::NormalTexVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return true;
  }
  void Frame(int quads, float scale, double* submitMs = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(window, ctx);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (int i = 0; i < quads; ++i) {
      float z = QuadDepth(i);
      gpu::NormalTexVertex q[4] = {{-8 * scale, 4 * scale, z, 0, 0, -1, 0, 0}, {8 * scale, 4 * scale, z, 0, 0, -1, 1, 0},
                                   {-8 * scale, -4 * scale, z, 0, 0, -1, 0, 1}, {8 * scale, -4 * scale, z, 0, 0, -1, 1, 1}};
      gpu::Matrix world = gpu::Matrix::Identity();
      world(3, 0) = QuadShift(i);
      const float normal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // a translation turns no normal
      glUniformMatrix4fv(worldView, 1, GL_FALSE, world.m);
      glUniformMatrix3fv(normalMat, 1, GL_FALSE, normal);
      glBufferData(GL_ARRAY_BUFFER, sizeof q, q, GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    if (submitMs)
      *submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    baregl::PresentAndWait(window);
  }
  ~BareLit() {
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
void CompareLitFoggedWithBareGl(BareLit& bare, float scale, const char* name) {
  constexpr int kQuads = 512, kRounds = 15;
  Window& w = Shared();
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  DeviceLitFrame(w, kQuads, scale);  // programs built, caches warm
  bare.Frame(kQuads, scale);
  std::vector<double> device, baseline, deviceSubmit, bareSubmit;
  for (int r = 0; r < kRounds; ++r) {
    double ds = 0, bs = 0;
    auto t0 = Clock::now();
    DeviceLitFrame(w, kQuads, scale, &ds);
    auto t1 = Clock::now();
    bare.Frame(kQuads, scale, &bs);
    auto t2 = Clock::now();
    device.push_back(ms(t1 - t0));
    baseline.push_back(ms(t2 - t1));
    deviceSubmit.push_back(ds);
    bareSubmit.push_back(bs);
  }
  double dm = goal::Median(device), bm = goal::Median(baseline), ratio = dm / bm;
  std::printf("%s, %d a frame, median of %d: device %.2f ms (%.1f us a draw), bare GL %.2f ms (%.1f us a draw)\n",
              name, kQuads, kRounds, dm, dm * 1000 / kQuads, bm, bm * 1000 / kQuads);
  std::printf("GOAL gpu_draw %s vs bare GL | %.2fx | <= 1.20x | %s\n", name, ratio, ratio <= 1.2 ? "meets" : "misses");
  // The frame budget of 512 full-size draws is missed by bare GL as well when the
  // software rasteriser alone takes longer than a frame.
  if (scale == 1 && dm > 16.7)
    goal::Why("device frame, BM_LitFoggedQuads/512",
              "the same 512 lit, fogged, textured quads in bare OpenGL take " + goal::Figure(bm, "ms") +
                  " a frame in this run: the software rasteriser's own cost, not the device's");
  if (ratio <= 1.2) return;
  // Where the difference goes: the draws handed over (the CPU side of each draw) and the
  // rest of the frame (the rasterising waited for, and the present).
  const double dsm = goal::Median(deviceSubmit), bsm = goal::Median(bareSubmit);
  char text[500];
  std::snprintf(text, sizeof text,
                "handing the %d draws over: device %.1f us a draw, bare GL %.1f us (the device turns its states "
                "into the fixed-function program's uniforms, copies each draw's vertices into its stream buffer "
                "and checks its states for every draw); the rest of the frame (rasterising, present): device "
                "%.2f ms, bare GL %.2f ms",
                kQuads, dsm * 1000 / kQuads, bsm * 1000 / kQuads, dm - dsm, bm - bsm);
  goal::Why(std::string("gpu_draw ") + name + " vs bare GL", text);
}

}  // namespace

int main(int argc, char** argv) {
  goal::RunAndReport(argc, argv);
  {
    BareLit bare;
    if (!Shared().dev || !bare.Open()) {
      std::printf("GOAL gpu_draw lit fogged draw vs bare GL | not run (no OpenGL) | <= 1.20x | misses\n");
    } else {
      CompareLitFoggedWithBareGl(bare, 1, "lit fogged draw");
      CompareLitFoggedWithBareGl(bare, 0.01f, "lit fogged draw without its pixels");
    }
  }
  return 0;
}
