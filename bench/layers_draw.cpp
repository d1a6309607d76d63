// Frame cost of picture layers on the software rasteriser at 1280 x 720: a background
// picture and 200 pictures of 128 x 128 (25 to 800 in the side-by-side runs, to show how
// the cost grows with the count), each moving along a spline and fading, ticked and
// drawn every frame, against a bare OpenGL program that draws the same textured, blended
// quads with positions and alphas it computes itself. Goal: the engine's frame within 1.2
// times the bare one.
//
// Engine paths: the sprite path (DrawPages: pages batched by texture, what stand
// characters and backgrounds use) and the quad path (DrawQuad: one draw per page with its
// own blend and a depth clear, what plain pictures use). The bare program has two
// matching variants: all quads in one draw, and one draw per quad with a depth clear.
// Every frame is waited for (one pixel read back), since software GL otherwise queues
// work without doing it. Each program's clear-and-present frame is measured too, and the
// two run side by side (one frame of each in turn) so that a machine whose load drifts
// slows both alike.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/release/bench_layers_draw
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/render_device.h"
#include "bare_gl.h"
#include "core/globals.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/gl_device.h"
#include "platform/image/png_write.h"
#include "platform/sprite/sprite.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kDefaultLayers = 200, kSide = 128;
constexpr uint32_t kFrameMs = 17;

// The pictures both programs draw: a background of bands and a disc on a clear square.
std::vector<uint32_t> BackgroundPixels() {
  std::vector<uint32_t> px(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) px[y * kWidth + x] = 0xFF000000u | uint32_t(y * 255 / kHeight) << 8 | 0x60;
  return px;
}
std::vector<uint32_t> DiscPixels() {
  std::vector<uint32_t> px(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = x + 0.5f - kSide / 2, dy = y + 0.5f - kSide / 2;
      px[y * kSide + x] = dx * dx + dy * dy < 60 * 60 ? 0xFFF0C020u : 0u;
    }
  return px;
}

// Where picture i starts and where its path goes (centred screen pixels).
float StartX(int i) { return float((i * 97) % 1100 - 550); }
float StartY(int i) { return float((i * 61) % 560 - 280); }

// ---- the engine ----

struct Engine {
  int count = kDefaultLayers;
  SDL_Window* window = nullptr;
  std::string folder;
  std::vector<std::unique_ptr<C_BaseCharaLayer>> layers;
  std::unique_ptr<C_BaseCharaLayer> background;
  bool ok = false;

  bool Open(int layerCount = kDefaultLayers) {
    count = layerCount;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    namespace fs = std::filesystem;
    folder = (fs::temp_directory_path() / ("orvanta-bench-layers-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    fs::current_path(folder);
    const std::vector<uint32_t> bg = BackgroundPixels(), disc = DiscPixels();
    img::WritePng("bg.png", bg.data(), kWidth, kHeight, kWidth, true);
    img::WritePng("disc.png", disc.data(), kSide, kSide, kSide, true);

    gpu::PrepareGlWindowAttributes();
    window = SDL_CreateWindow("engine", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gpu::PresentParams p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    if (!window || gpu::Failed(gpu::CreateGlDevice(window, p, &g_Device))) return false;
    g_Device->SetFramePacing(false);
    SetScreenSize(kWidth, kHeight);
    RecomputeLayoutScale();
    g_TextureFact = new C_TextureFact();
    g_Sprite = new gpu::Sprite(g_Device);
    CreateQuadVertexBuffer();
    g_NowMs = 1000;
    background = std::make_unique<C_BaseCharaLayer>();
    background->SetPicture("bg.png", nullptr, 0);
    background->Front()->enabled = 1;
    for (int i = 0; i < count; ++i) {
      layers.push_back(std::make_unique<C_BaseCharaLayer>());
      C_BaseCharaLayer* l = layers.back().get();
      l->SetPicture("disc.png", nullptr, 0);
      l->Front()->enabled = 1;
      l->Front()->x = StartX(i);
      l->Front()->y = StartY(i);
    }
    ok = background->Front()->texture && layers[0]->Front()->texture;
    return ok;
  }

  // Keeps every picture on the move: a new spline and a new fade whenever one ends.
  void Animate() {
    for (int i = 0; i < count; ++i) {
      C_BaseCharaLayer* l = layers[i].get();
      LayerPage* p = l->Front();
      if (!p->motion.splineRunning) {
        l->ClearSpline(0);
        l->AddSplinePoint(1, 120, -80, 0, 0.2f, 0.2f, 0);
        l->AddSplinePoint(1, 40, 160, 0, -0.2f, -0.2f, 0);
        l->AddSplinePoint(0, StartX(i), StartY(i), 0, 1, 1, 0);
        l->StartSpline(1500 + 10 * (i % 50), 0);
      }
      if (!p->motion.fadeRunning) l->FadeAlpha(p->Alpha() > 128 ? 64 : 255, 900 + 7 * (i % 60), 0);
    }
  }

  // drawLayers false: only the clear and the present, the device's own cost of a frame.
  void Frame(bool quadPath, bool drawLayers = true) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    if (!drawLayers) {
      g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
      g_Device->Present();
      uint32_t px = 0;
      gpu::Rect one{0, 0, 1, 1};
      g_Device->ReadPixels(nullptr, &one, &px, 4);
      return;
    }
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    g_NowMs += kFrameMs;
    Animate();
    background->Tick();
    for (auto& l : layers) l->Tick();
    const auto t1 = Clock::now();
    gpu::Device* d = g_Device;
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(gpu::RenderState::Lighting, false);
    d->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    Begin2D(0, 1);
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    background->DrawPages(0.5f);
    for (auto& l : layers) {
      if (quadPath)
        l->DrawQuad();
      else
        l->DrawPages(0.5f);
    }
    g_Sprite->End();
    d->EndScene();
    const auto t2 = Clock::now();
    d->Present();
    uint32_t px = 0;
    gpu::Rect one{0, 0, 1, 1};
    d->ReadPixels(nullptr, &one, &px, 4);
    const auto t3 = Clock::now();
    motionMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    submitMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    finishMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  // The parts of the frames drawn so far, for the reason of a missed goal: the layers'
  // motion (splines, fades, ticks), the draws handed to the device, and the rasterising
  // waited for with the present.
  double motionMs = 0, submitMs = 0, finishMs = 0;

  void Close() {
    layers.clear();
    background.reset();
    ReleaseQuadVertexBuffer();
    delete g_Sprite;
    g_Sprite = nullptr;
    delete g_TextureFact;
    g_TextureFact = nullptr;
    if (g_Device) g_Device->Release();
    g_Device = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void RunEngine(benchmark::State& state, bool quadPath, bool drawLayers = true) {
  Engine engine;
  if (!engine.Open()) {
    state.SkipWithError("no OpenGL device or pictures");
    engine.Close();
    return;
  }
  for (auto _ : state) engine.Frame(quadPath, drawLayers);
  engine.Close();
}

// What the device costs per frame with nothing drawn (its back buffer is its own and is
// copied to the window at the present): the part of the engine's frame that no layer
// code can change.
void BM_EngineClearAndPresentOnly(benchmark::State& state) { RunEngine(state, false, false); }
BENCHMARK(BM_EngineClearAndPresentOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_EngineLayersSpritePath(benchmark::State& state) { RunEngine(state, false); }
BENCHMARK(BM_EngineLayersSpritePath)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_EngineLayersQuadPath(benchmark::State& state) { RunEngine(state, true); }
BENCHMARK(BM_EngineLayersQuadPath)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// ---- the bare program ----

struct Bare {
  int count = kDefaultLayers;
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, texBg = 0, texDisc = 0, fbo = 0, rbColour = 0, rbDepth = 0;
  GLint alphaLoc = -1;

  struct Vertex {
    float x, y, u, v, a;
  };

  bool Open(int layerCount = kDefaultLayers) {
    count = layerCount;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    const char* vs =
        "#version 330 core\nin vec2 p; in vec2 t; in float a; out vec2 vt; out float va;\n"
        "void main(){ vt=t; va=a; gl_Position=vec4(p.x/640.0, -p.y/360.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 330 core\nin vec2 vt; in float va; uniform sampler2D s; out vec4 o;\n"
        "void main(){ vec4 c=texture(s, vt); if (c.a*va <= 0.0) discard; o=vec4(c.rgb, c.a*va); }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "t", "a"});
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 6 * (count + 1), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    // The same pictures as power-of-two textures, as the engine's loader makes them.
    auto upload = [](GLuint* tex, const std::vector<uint32_t>& px, int w, int h, int tw, int th) {
      std::vector<uint32_t> stretched(size_t(tw) * th);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) stretched[size_t(y) * tw + x] = px[size_t(y * h / th) * w + x * w / tw];
      glGenTextures(1, tex);
      glBindTexture(GL_TEXTURE_2D, *tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, stretched.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    upload(&texBg, BackgroundPixels(), kWidth, kHeight, 2048, 1024);
    upload(&texDisc, DiscPixels(), kSide, kSide, kSide, kSide);
    return true;
  }

  static void Quad(Vertex* out, float cx, float cy, float w, float h, float a) {
    const float l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
    const Vertex q[6] = {{l, t, 0, 0, a}, {r, t, 1, 0, a}, {l, b, 0, 1, a},
                         {l, b, 0, 1, a}, {r, t, 1, 0, a}, {r, b, 1, 1, a}};
    for (int i = 0; i < 6; ++i) out[i] = q[i];
  }

  void Frame(int frame, bool perQuad, bool drawQuads = true) {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    if (!drawQuads) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      baregl::PresentAndWait(window);
      return;
    }
    std::vector<Vertex> v(6 * (count + 1));
    Quad(&v[0], 0, 0, kWidth, kHeight, 1.0f);
    const float t = frame * kFrameMs / 1000.0f;
    for (int i = 0; i < count; ++i) {
      const float s = 1.0f + 0.2f * std::sin(t + i);
      Quad(&v[6 * (i + 1)], StartX(i) + 80 * std::sin(t * 1.3f + i), StartY(i) + 80 * std::cos(t + i), kSide * s,
           kSide * s, 0.6f + 0.4f * std::sin(t * 2 + i));
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Vertex) * v.size(), v.data());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glBindVertexArray(vao);
    glBindTexture(GL_TEXTURE_2D, texBg);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindTexture(GL_TEXTURE_2D, texDisc);
    if (perQuad) {
      glEnable(GL_DEPTH_TEST);
      for (int i = 0; i < count; ++i) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 6 * (i + 1), 6);
      }
      glDisable(GL_DEPTH_TEST);
    } else {
      glDrawArrays(GL_TRIANGLES, 6, 6 * count);
    }
    baregl::PresentAndWait(window);
  }

  void Close() {
    if (texBg) glDeleteTextures(1, &texBg);
    if (texDisc) glDeleteTextures(1, &texDisc);
    if (program) glDeleteProgram(program);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
  }
};

void RunBare(benchmark::State& state, bool perQuad, bool drawQuads = true) {
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context");
    gl.Close();
    return;
  }
  int frame = 0;
  for (auto _ : state) gl.Frame(frame++, perQuad, drawQuads);
  gl.Close();
}

void BM_BareClearAndPresentOnly(benchmark::State& state) { RunBare(state, false, false); }
BENCHMARK(BM_BareClearAndPresentOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BareQuadsOneDraw(benchmark::State& state) { RunBare(state, false); }
BENCHMARK(BM_BareQuadsOneDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_BareQuadsDrawEachWithDepthClear(benchmark::State& state) { RunBare(state, true); }
BENCHMARK(BM_BareQuadsDrawEachWithDepthClear)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Both programs side by side, one frame of each per iteration, so that a machine whose
// load drifts during the run slows both alike; the counters give each one's mean frame
// and their ratio (the measured goal: ratio <= 1.2).
void InterleavedRatio(benchmark::State& state, bool quadPath) {
  Bare gl;
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  if (!gl.Open(count) || !engine.Open(count)) {
    state.SkipWithError("no OpenGL context");
    engine.Close();
    gl.Close();
    return;
  }
  using Clock = std::chrono::steady_clock;
  double engineMs = 0, bareMs = 0;
  int frame = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.Frame(quadPath);
    const auto t1 = Clock::now();
    gl.Frame(frame++, quadPath);
    const auto t2 = Clock::now();
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  engine.Close();
  gl.Close();
  if (frame == 0) return;
  state.counters["engine_ms"] = engineMs / frame;
  state.counters["bare_ms"] = bareMs / frame;
  state.counters["ratio"] = engineMs / bareMs;
  state.counters["motion_ms"] = engine.motionMs / frame;
  state.counters["submit_ms"] = engine.submitMs / frame;
  state.counters["finish_ms"] = engine.finishMs / frame;
}

void BM_RatioSpritePathToOneDraw(benchmark::State& state) { InterleavedRatio(state, false); }
// The pictures a frame draws: 25 to 800.
void LayerCounts(benchmark::internal::Benchmark* b) {
  for (int n : {25, 100, 200, 400, 800}) b->Arg(n);
}
BENCHMARK(BM_RatioSpritePathToOneDraw)->Apply(LayerCounts)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_RatioQuadPathToDrawEach(benchmark::State& state) { InterleavedRatio(state, true); }
BENCHMARK(BM_RatioQuadPathToDrawEach)->Apply(LayerCounts)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

[[maybe_unused]] const bool kGoals = [] {
  for (int n : {25, 100, 200, 400, 800}) {
    const std::string arg = "/" + std::to_string(n);
    goal::AtMost("layers sprite path vs one draw, " + std::to_string(n),
                 {"BM_RatioSpritePathToOneDraw" + arg, "ratio", 1, "x"}, 1.2);
    goal::AtMost("layers quad path vs draw each, " + std::to_string(n),
                 {"BM_RatioQuadPathToDrawEach" + arg, "ratio", 1, "x"}, 1.2);
  }
  // Where a missed ratio goes, from the same side-by-side run.
  goal::Goals().push_back([](const goal::Results& r) {
    for (const char* path : {"sprite path vs one draw", "quad path vs draw each"}) {
      const std::string run = path[0] == 's' ? "BM_RatioSpritePathToOneDraw" : "BM_RatioQuadPathToDrawEach";
      for (int n : {25, 100, 200, 400, 800}) {
        const std::string key = run + "/" + std::to_string(n);
        auto at = [&r, &key](const char* k) { return goal::CounterOf(r, key, k); };
        if (at("ratio") <= 1.2) continue;
        char text[400];
        std::snprintf(text, sizeof text,
                      "engine %.2f ms a frame against bare %.2f ms: the layers' motion (splines, fades, ticks of "
                      "%d pictures, which the bare program replaces by one formula) %.2f ms, the draws handed to "
                      "the device %.2f ms, the rasterising and the present %.2f ms",
                      at("engine_ms"), at("bare_ms"), n, at("motion_ms"), at("submit_ms"), at("finish_ms"));
        goal::Why(std::string("layers ") + path + ", " + std::to_string(n), text);
      }
    }
  });
  return true;
}();

}  // namespace

ORVANTA_BENCH_MAIN()
