// Frame cost of the empty title scene with a fade running, at 1280 x 720 on the software
// rasteriser through the harness's path (fixed clock, no pacing), against a bare SDL +
// OpenGL program that clears and presents the same frames: once with nothing drawn, once
// with the same full-screen blended quad the fade draws. The engine's frame should cost
// at most 1.1 times the bare one that draws the same picture. Every frame is waited for
// (one pixel read back), since software GL otherwise queues work without doing it. The
// measured case runs both programs side by side, one frame of each in turn, so that a
// machine whose load drifts slows both alike, and prints their ratio.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/release/bench_frame_title
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <epoxy/gl.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/render_device.h"
#include "bare_gl.h"
#include "game_bench.h"
#include "gfx2d/fade.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/gpu/gl_device.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A game folder with what the start-up reads, made from the demo's start-up files.
std::string MakeGameFolder() { return gamebench::MakeGameFolder("title", {}); }

// The game is started once: some of its objects exist once per process.
uint32_t g_clock = 1000;
bool g_started = false;
std::string g_folder;

bool StartGame() {
  g_folder = MakeGameFolder();
  g_started = gamebench::StartIn(g_folder, &g_clock);
  return g_started;
}


// The bare program's window and context, made once per benchmark run.
struct BareGl {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0;
  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, 0, &window, &ctx)) return false;
    return true;
  }
  // A full-screen quad in one colour with alpha blending: the fade's picture.
  void MakeQuad() {
    const char* vs = "#version 330 core\nin vec2 p;\nvoid main(){gl_Position=vec4(p,0.0,1.0);}\n";
    const char* fs = "#version 330 core\nuniform vec4 c;\nout vec4 o;\nvoid main(){o=c;}\n";
    program = baregl::LinkProgram(vs, fs, {"p"});
    const float quad[] = {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  void Frame(bool quad) {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (quad) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glUseProgram(program);
      glUniform4f(glGetUniformLocation(program, "c"), 0, 0, 0, 124 / 255.0f);
      glBindVertexArray(vao);
      glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    baregl::PresentAndWait(window);
  }
  void Close() {
    if (program) glDeleteProgram(program);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
  }
};

void BM_BareClearAndPresent(benchmark::State& state) {
  BareGl gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context");
    gl.Close();
    return;
  }
  for (auto _ : state) gl.Frame(false);
  gl.Close();
}
BENCHMARK(BM_BareClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();

void BM_BareClearFadeQuadAndPresent(benchmark::State& state) {
  BareGl gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context");
    gl.Close();
    return;
  }
  gl.MakeQuad();
  for (auto _ : state) gl.Frame(true);
  gl.Close();
}
BENCHMARK(BM_BareClearFadeQuadAndPresent)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();



bool GameReady() {
  // Started here, after the bare programs of the single runs have gone.
  static bool tried = false;
  if (!tried) {
    tried = true;
    StartGame();
  }
  return g_started;
}

// One frame of the title: with `fade`, a fade that never ends, so its layer is drawn over
// the whole screen every frame.
void EngineFrame(bool fade) {
  if (fade && g_Fade.direction == 0) StartFadeIn(1000000, 0xFF000000);
  if (!fade) g_Fade = FadeState{};
  win::SetActive(true);
  g_clock += 17;
  RunOneFrame();
  // Done once a pixel of it can be read, as for the bare program.
  uint32_t px = 0;
  gpu::Rect one{0, 0, 1, 1};
  g_Device->ReadPixels(nullptr, &one, &px, 4);
}

void BM_EngineTitleWithFade(benchmark::State& state) {
  if (!GameReady()) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) EngineFrame(state.range(0) != 0);
}
// Argument 1: with the fade (the measured case); 0: the empty title alone, to show what
// the fade layer costs.
BENCHMARK(BM_EngineTitleWithFade)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();

// The measured case: the title with its fade and the bare program drawing the fade's
// quad, one frame of each per iteration; the counters give each one's mean frame and
// their ratio (the goal: ratio <= 1.1).
void BM_RatioTitleFadeToBare(benchmark::State& state) {
  if (!GameReady()) {
    state.SkipWithError("the game did not start");
    return;
  }
  BareGl gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context");
    gl.Close();
    return;
  }
  gl.MakeQuad();
  using Clock = std::chrono::steady_clock;
  // The process's CPU time (every thread, the rasteriser's too), for the reason of a
  // missed goal: a frame's wall time beyond its CPU time is waiting.
  auto cpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  double engineMs = 0, bareMs = 0, engineCpu = 0, bareCpu = 0;
  int frames = 0;
  for (auto _ : state) {
    const double c0 = cpuMs();
    const auto t0 = Clock::now();
    EngineFrame(true);
    const double c1 = cpuMs();
    const auto t1 = Clock::now();
    gl.Frame(true);
    const auto t2 = Clock::now();
    const double c2 = cpuMs();
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    engineCpu += c1 - c0;
    bareCpu += c2 - c1;
    ++frames;
  }
  gl.Close();
  if (frames == 0) return;
  state.counters["engine_ms"] = engineMs / frames;
  state.counters["bare_ms"] = bareMs / frames;
  state.counters["ratio"] = engineMs / bareMs;
  state.counters["engine_cpu_ms"] = engineCpu / frames;
  state.counters["bare_cpu_ms"] = bareCpu / frames;
  state.counters["draws_into_window"] = gpu::GlDeviceDrawsIntoWindow(g_Device) ? 1 : 0;
}
BENCHMARK(BM_RatioTitleFadeToBare)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

[[maybe_unused]] const bool kGoal =
    goal::AtMost("title frame with a fade vs bare", {"BM_RatioTitleFadeToBare", "ratio", 1, "x"}, 1.1);
[[maybe_unused]] const bool kWhy = [] {
  goal::Goals().push_back([](const goal::Results& r) {
    auto at = [&r](const char* k) { return goal::CounterOf(r, "BM_RatioTitleFadeToBare", k); };
    if (at("ratio") <= 1.1) return;
    char text[400];
    std::snprintf(text, sizeof text,
                  "engine %.2f ms wall and %.2f ms CPU (every thread) a frame, bare %.2f ms wall and %.2f ms CPU "
                  "(CPU %.2fx, wall %.2fx); the device %s",
                  at("engine_ms"), at("engine_cpu_ms"), at("bare_ms"), at("bare_cpu_ms"),
                  at("bare_cpu_ms") > 0 ? at("engine_cpu_ms") / at("bare_cpu_ms") : 0.0, at("ratio"),
                  at("draws_into_window") != 0 ? "draws straight into the window"
                                               : "draws into its own back buffer, copied to the window at present");
    goal::Why("title frame with a fade vs bare", text);
  });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  goal::RunAndReport(argc, argv);
  gamebench::EndAndRemove(g_folder);
  return 0;
}
