// Frame cost of the adventure scene at 1280 x 720 on the software rasteriser, through the
// game's own frame path (StartUp and RunOneFrame, fixed clock, no pacing): a background
// window with a full-screen picture, a message window typing three long lines again and
// again, and the history holding its full 100 entries. Against it, a bare SDL + OpenGL
// 3.3 program draws the same quads each frame: the textured background quad, the window's
// nine-cell frame (54 vertices) and the quads of every glyph typed so far (eight outline
// copies and the glyph twice, as the typewriter draws them), all blended, and presents.
// Once the lines stand complete both keep the picture on the screen (the engine's page is
// at rest while it waits for the click) and neither draws until the next round.
// Goal: the engine's frame within 1.3 times the bare one.
//
// The game is driven through its scripts: the first script switches to the adventure,
// the adventure's first script sets up the two windows and types its lines in a loop.
// The text waits for a click once typed, so the benchmark clicks (through the window's
// input queue, as the harness plays its journal) at the same point of every round; the
// script then jumps back and types the lines again. The benchmark reads how far the
// message window has typed, so the bare program shows as many glyphs in the same frame,
// and prints the glyphs each program typed in each round side by side: both must have
// done the same work. Both programs run side by side (one frame of each in
// turn) so that a machine whose load drifts slows both alike, and every frame is waited
// for (one pixel read back), since software GL otherwise queues work without doing it.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/release/bench_frame_adventure
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/render_device.h"
#include "bare_gl.h"
#include "bare_glyphs.h"
#include "game_bench.h"
#include "app/game_prog.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/font/font.h"
#include "platform/image/image.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/event_main.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr uint32_t kFrameMs = 17;
// The typing speed the script sets, in tenths of a millisecond a character: one whose
// multiples never meet a frame's end within a round, so the frame in which each glyph
// comes due does not hang on rounding. The lines type in about 4.6 s (272 frames) and
// stand complete until the click in the round's frame kClickFrame; the round ends when
// the script has begun them again, a frame or two later (about kRoundFrames in all).
constexpr int kCharTenthsMs = 473;
constexpr int kClickFrame = 300;
constexpr int kRoundFrames = kClickFrame + 4;

// The message window as the script sets it up (centred screen pixels, design pixels for
// the text area), and the typewriter's font size and spacing.
constexpr float kWinX = 0, kWinY = 230, kWinW = 1100, kWinH = 200;
constexpr float kTextLeft = 40, kTextTop = 36, kTextRight = 1060;
constexpr int kFontSize = 30, kCharSpacing = 2, kLineSpacing = 2;

// The typed lines (UTF-8 here, code page 932 in the script).
const char* const kLines[] = {
    "夕暮れの町に明かりがひとつずつ灯り、石畳の道を人々が家路へ急ぐ。",
    "広場の噴水のそばでは、旅の楽師が古い歌を静かに奏でている。",
    "ミナは窓辺に立ち、遠くの山並みが紫に染まっていくのを眺めた。",
};

std::string Cp932(const std::string& utf8) { return sys::Utf8ToCp932(utf8).value_or(""); }

// ---- the game ----

// A game folder with what the start-up reads (made from the demo's files) and two
// scripts of its own: the first switches to the adventure at once, the adventure's sets
// up a background and a message window and types its lines in a loop.
std::string MakeGameFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = gamebench::MakeGameFolder(
      "adventure", {"eventProg.lua", "scriptSettings.lua", "bg_town.png", "win_h.png", "eventMacro.evt"});
  std::ofstream(dir / "0first.evt", std::ios::binary)
      << "*start\n"
         "ScSetNextScene(\"SCENE_SANDBOX\")\n"
         "ScWait(600000)\n";
  std::string adventure =
      "*start\n"
      "@[HistorySetting add=\"true\"]\n"
      "@[SetWindow type=\"PLN\" page=\"0\" file=\"bg_town.png\" width=\"1280\" height=\"720\" Upper=\"false\"]\n"
      "@[OpenWindow type=\"PLN\" page=\"0\"]\n"
      "@[SetWindow type=\"MES\" page=\"0\" file=\"win_h.png\" width=\"1100\" height=\"200\" pos_x=\"0\" "
      "pos_y=\"230\"]\n"
      "@[SetTextArea type=\"MES\" page=\"0\" left=\"40\" top=\"36\" right=\"1060\" bottom=\"180\"]\n"
      "@[SetFont type=\"MES\" page=\"0\" size=\"30\"]\n"
      "@[SetFontSpeed type=\"MES\" page=\"0\" speed=\"" +
      std::to_string(kCharTenthsMs / 10) + "." + std::to_string(kCharTenthsMs % 10) +
      "\"]\n"
      "@[OpenWindow type=\"MES\" page=\"0\"]\n"
      // The scene's start calls the status macro (eventMacro.evt) after the script's first
      // step, and that call ends whatever wait the step reached: the set-up stops here, so
      // the first lines are not typed before it and lose their click wait.
      "ScWait(" + std::to_string(kFrameMs) + ")\n"
      "*talk\n";
  for (const char* line : kLines) adventure += Cp932(line) + "\n";
  // Typed lines do not wait by themselves: the click wait holds them until the click.
  // Then a frame's wait before the jump: the loop never runs round within one frame.
  adventure += "@[WaitClick]\nScWait(" + std::to_string(kFrameMs) + ")\nScEventJump(\"\", \"talk\")\n";
  std::ofstream(dir / "2dfirst.evt", std::ios::binary) << adventure;
  return dir.string();
}

// The game is started once: some of its objects exist once per process.
uint32_t g_clock = 1000;
std::string g_folder;

int g_engineFrames = 0;  // frames run so far; the next one has this index
int g_roundStart = -1;   // the frame in which the message window last began its lines
bool g_typedThisFrame = false;
// Glyphs the message window had drawn when its current round began, and what it drew in
// each round that has ended (the warm-up's included).
uint64_t g_glyphsAtRoundStart = 0;
std::vector<uint64_t> g_glyphsPerRound;
// Frames the engine drew (not kept at rest), in all and in each round that has ended.
int g_engineDraws = 0, g_drawsAtRoundStart = 0;
std::vector<int> g_drawsPerRound;

// Where frame n of the engine stands in the loop's round.
int RoundPhase(int n) { return g_roundStart < 0 ? 0 : n - g_roundStart; }

uint64_t GlyphsDrawn() {
  SceneWindow* w = g_CurrentScene ? g_CurrentScene->FindWindow("MES", 0) : nullptr;
  return w ? w->glyphsDrawn : 0;
}

// How far the message window has typed (bytes), -1 when it is not typing.
int TypedBytes() {
  SceneWindow* w = g_CurrentScene ? g_CurrentScene->FindWindow("MES", 0) : nullptr;
  return w && w->IsTyping() ? w->charIndex : -1;
}

void EngineFrame() {
  // The click that lets the typed lines go, pressed and let go a frame apart, in the
  // message window.
  const int phase = RoundPhase(g_engineFrames);
  const int clickX = kWidth / 2, clickY = kHeight / 2 + int(kWinY);
  if (g_roundStart >= 0 && phase == kClickFrame)
    win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, true, clickX, clickY));
  if (g_roundStart >= 0 && phase == kClickFrame + 1)
    win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, false, clickX, clickY));
  const int before = TypedBytes();
  const uint64_t drawnBefore = GlyphsDrawn();
  const int drawsBefore = g_engineDraws;
  win::SetActive(true);
  g_clock += kFrameMs;
  RunOneFrame();
  if (!g_GameProg->KeptLastFrame()) ++g_engineDraws;
  // Done once a pixel of it can be read, as for the bare program.
  uint32_t px = 0;
  gpu::Rect one{0, 0, 1, 1};
  g_Device->ReadPixels(nullptr, &one, &px, 4);
  // The window's own typing tells where the round stands, so the bare program shows the
  // same number of glyphs in the same frame whatever the script's steps take.
  const int after = TypedBytes();
  g_typedThisFrame = after > 0 && after != before;
  if (after > 0 && (before < 0 || before > after)) {
    // The glyphs of this frame belong to the new round.
    if (g_roundStart >= 0) {
      g_glyphsPerRound.push_back(drawnBefore - g_glyphsAtRoundStart);
      g_drawsPerRound.push_back(drawsBefore - g_drawsAtRoundStart);
    }
    g_glyphsAtRoundStart = drawnBefore;
    g_drawsAtRoundStart = drawsBefore;
    g_roundStart = g_engineFrames;
  }
  ++g_engineFrames;
}

// What the side-by-side run found: whether both typed the same glyphs in every round.
bool g_sameWork = false;
std::string g_roundsText = "not run";

bool InAdventure() { return g_CurrentScene && g_CurrentScene->Kind() == kSceneSandBox; }

// Starts the game and brings it to the adventure with its windows open and typing and
// the history full. False (with the reason) when it does not get there.
bool StartGame(std::string* why) {
  g_folder = MakeGameFolder();
  if (!gamebench::StartIn(g_folder, &g_clock)) {
    *why = "the game did not start";
    return false;
  }
  for (int i = 0; i < 300 && !InAdventure(); ++i) EngineFrame();
  if (!InAdventure()) {
    *why = "the adventure scene did not start";
    return false;
  }
  if (!g_EventMain || !g_CurrentScene->FindWindow("MES", 0) || !g_CurrentScene->FindWindow("PLN", 0)) {
    *why = "the adventure script did not open its windows";
    return false;
  }
  // One whole round before anything is measured: the programs of every draw the frame
  // makes (typing included) are built on their first use, which takes the software GL a
  // while. A round ends only when the click has let the lines go and the script typed
  // them anew; a script that never got there would leave nothing to measure.
  for (int i = 0; i < 3 * kRoundFrames && g_glyphsPerRound.empty(); ++i) EngineFrame();
  if (g_glyphsPerRound.empty()) {
    *why = "the adventure script did not type its lines again after the click";
    return false;
  }
  // The history at its limit: every new line now also drops the oldest entry.
  MessageHistory& h = g_EventMain->history;
  for (size_t i = 0; i < MessageHistory::kMaxEntries && h.texts.size() < MessageHistory::kMaxEntries; ++i)
    h.AddHistory(Cp932(kLines[i % 3]), i % 7 == 0 ? "<voice buf='0' file='se_click.wav'>" : "", true);
  if (h.texts.size() != MessageHistory::kMaxEntries) {
    *why = "the history does not record the adventure's lines";
    return false;
  }
  return true;
}

bool GameReady(benchmark::State& state) { return gamebench::StartOnce(state, StartGame); }

// ---- the bare program ----

struct Bare {
  struct Vertex {
    float x, y, u, v;
    uint32_t rgba;  // bytes r, g, b, a
  };
  struct GlyphQuad {
    float left, top, w, h;  // screen pixels
    float u0, v0, u1, v1;   // in the atlas
  };

  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, texBg = 0, texFrame = 0, texGlyphs = 0;
  std::vector<Vertex> frame;             // the nine-cell frame: centre first, then the border
  std::vector<GlyphQuad> glyphs;         // in typing order
  std::vector<int> glyphsAfterTick;      // glyphs typed after n ticks of the typing clock
  std::vector<Vertex> scratch;
  int shownGlyphs = -1;  // glyphs in the picture last presented; -1 before the first


  // The nine-cell frame of a 1100 x 200 window with a 24-pixel border, cut from the
  // 64 x 64 frame picture.
  void LayOutFrame() {
    const float L = kWinX - kWinW / 2 + kWidth / 2, T = kWinY - kWinH / 2 + kHeight / 2, R = L + kWinW,
                B = T + kWinH, b = 24, k = 1.0f / 63;
    // Each cell: left, right, top, bottom, then its texture's u and v ranges; the centre first.
    const float cells[9][8] = {
        {L + b, R - b, T + b, B - b, 28 * k, 36 * k, 28 * k, 36 * k},
        {L, L + b, T, T + b, 0, 23 * k, 0, 23 * k},
        {R - b, R, T, T + b, 40 * k, 1, 0, 23 * k},
        {L, L + b, B - b, B, 0, 23 * k, 40 * k, 1},
        {R - b, R, B - b, B, 40 * k, 1, 40 * k, 1},
        {L + b, R - b, T, T + b, 24 * k, 39 * k, 0, 23 * k},
        {L + b, R - b, B - b, B, 24 * k, 39 * k, 40 * k, 1},
        {L, L + b, T + b, B - b, 0, 23 * k, 24 * k, 39 * k},
        {R - b, R, T + b, B - b, 40 * k, 1, 24 * k, 39 * k},
    };
    for (const auto& c : cells) {
      const int xs[6] = {0, 1, 0, 0, 1, 1}, ys[6] = {0, 0, 1, 1, 0, 1};
      for (int i = 0; i < 6; ++i)
        frame.push_back({c[xs[i]], c[2 + ys[i]], c[4 + xs[i]], c[6 + ys[i]], 0xFFFFFFFFu});
    }
  }

  // The glyphs of the lines, rendered once into an atlas with the engine's font (the
  // face and size the window uses), and laid out as the typewriter lays them out.
  bool LayOutGlyphs() {
    baregl::GlyphAtlas atlas;
    std::vector<std::string> lines;
    for (const char* l : kLines) lines.push_back(Cp932(l));
    if (!atlas.Build(lines, kFontSize)) return false;
    texGlyphs = atlas.texture;
    // The text area's top left on the screen, and the typewriter's pen.
    const float areaX = kWinX - kWinW / 2 + kTextLeft + kWidth / 2, areaY = kWinY - kWinH / 2 + kTextTop + kHeight / 2;
    const float areaW = kTextRight - kTextLeft;
    int penX = 0, line = 0, lineBytes = 0;
    glyphsAfterTick.push_back(0);
    for (const std::string& t : lines) {
      baregl::ForEachCharacter(t, [&](uint32_t code, bool two) {
        const baregl::GlyphAtlas::Glyph& g = atlas.glyphs[code];
        if (int(g.advance) + kCharSpacing + penX > areaW) penX = 0, lineBytes = 0, ++line;
        glyphs.push_back({areaX + penX, areaY + float((kFontSize + kLineSpacing) * line), g.quadWidth,
                          atlas.glyphHeight, g.u0, g.v0, g.u1, g.v1});
        penX += int(g.advance) + kCharSpacing;
        lineBytes += two ? 2 : 1;
        if (lineBytes >= 80 || penX >= areaW) penX = 0, lineBytes = 0, ++line;
        glyphsAfterTick.push_back(int(glyphs.size()));
      });
      // The line break takes a tick of its own.
      penX = 0, lineBytes = 0, ++line;
      glyphsAfterTick.push_back(int(glyphs.size()));
    }
    return true;
  }

  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    const char* vs =
        "#version 330 core\nin vec2 p; in vec2 t; in vec4 c; out vec2 vt; out vec4 vc;\n"
        "void main(){ vt=t; vc=c; gl_Position=vec4(p.x/640.0-1.0, 1.0-p.y/360.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;\n"
        "void main(){ o=texture(s, vt)*vc; }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "t", "c"});
    img::Image bg, win;
    const std::string demo = ORVANTA_DEMO_DIR;
    if (!baregl::LoadPicture(demo + "/bg_town.png", bg) || !baregl::LoadPicture(demo + "/win_h.png", win))
      return false;
    texBg = baregl::Texture(bg);
    texFrame = baregl::Texture(win);
    LayOutFrame();
    if (!LayOutGlyphs()) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * (6 + frame.size() + 60 * glyphs.size()), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    return glGetError() == GL_NO_ERROR;
  }

  static void Quad(std::vector<Vertex>& out, float l, float t, float w, float h, float u0, float v0, float u1,
                   float v1, uint32_t rgba) {
    const float r = l + w, b = t + h;
    out.insert(out.end(), {{l, t, u0, v0, rgba}, {r, t, u1, v0, rgba}, {l, b, u0, v1, rgba},
                           {l, b, u0, v1, rgba}, {r, t, u1, v0, rgba}, {r, b, u1, v1, rgba}});
  }

  // Glyphs typed by frame `frame` of a round. The typing clock ticks once a character or
  // line break; the first tick comes in the round's first frame, the next whenever the
  // frames' time passes another character's time.
  int TypedAt(int frame) const {
    const int k = frame + 1;
    const int ticks = k * int(kFrameMs) * 10 / kCharTenthsMs + 1;
    return glyphsAfterTick[std::min<size_t>(ticks, glyphsAfterTick.size() - 1)];
  }
  // Whether a glyph comes due in frame `frame`: the frames where the typewriter draws.
  bool NewGlyphAt(int frame) const { return frame > 0 && TypedAt(frame) != TypedAt(frame - 1); }

  // Frame `frame` of the loop: as many glyphs as the typing clock has reached. Once the
  // lines stand complete the picture is the one on the screen already, and it is neither
  // drawn nor presented, as the engine keeps a page at rest; while they type, every frame
  // is drawn, as the engine draws a typing window's. True when the frame was drawn.
  bool Frame(int frame) {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    const int typed = TypedAt(frame);
    if (typed == shownGlyphs && typed == int(glyphs.size())) return false;
    shownGlyphs = typed;
    scratch.clear();
    Quad(scratch, 0, 0, kWidth, kHeight, 0, 0, 1, 1, 0xFFFFFFFFu);
    scratch.insert(scratch.end(), this->frame.begin(), this->frame.end());
    static const float kOutline[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int i = 0; i < typed; ++i) {
      const GlyphQuad& g = glyphs[i];
      for (const auto& o : kOutline)
        Quad(scratch, g.left + o[0], g.top + o[1], g.w, g.h, g.u0, g.v0, g.u1, g.v1, 0xFF000000u);
      Quad(scratch, g.left, g.top, g.w, g.h, g.u0, g.v0, g.u1, g.v1, 0xFFFFFFFFu);
      Quad(scratch, g.left, g.top, g.w, g.h, g.u0, g.v0, g.u1, g.v1, 0xFFFFFFFFu);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(Vertex) * scratch.size()), scratch.data());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glBindVertexArray(vao);
    glBindTexture(GL_TEXTURE_2D, texBg);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindTexture(GL_TEXTURE_2D, texFrame);
    glDrawArrays(GL_TRIANGLES, 6, GLsizei(this->frame.size()));
    if (typed > 0) {
      glBindTexture(GL_TEXTURE_2D, texGlyphs);
      glDrawArrays(GL_TRIANGLES, GLint(6 + this->frame.size()), 60 * typed);
    }
    baregl::PresentAndWait(window);
    return true;
  }

  void Close() {
    for (GLuint t : {texBg, texFrame, texGlyphs})
      if (t) glDeleteTextures(1, &t);
    if (program) glDeleteProgram(program);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
  }
};

// ---- the measurements ----

void BM_EngineAdventureFrame(benchmark::State& state) {
  if (!GameReady(state)) return;
  for (auto _ : state) EngineFrame();
}
// Whole rounds of the loop, so every point of the typing counts alike.
BENCHMARK(BM_EngineAdventureFrame)->Unit(benchmark::kMillisecond)->Iterations(2 * kRoundFrames)->UseRealTime();

void BM_BareAdventureFrame(benchmark::State& state) {
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context or pictures");
    gl.Close();
    return;
  }
  int frame = 0;
  for (auto _ : state) gl.Frame(frame++ % kRoundFrames);
  gl.Close();
}
BENCHMARK(BM_BareAdventureFrame)->Unit(benchmark::kMillisecond)->Iterations(2 * kRoundFrames)->UseRealTime();

// Both side by side, one frame of each per iteration; the counters give each one's mean
// frame and their ratio (the goal: ratio <= 1.3), and each one's mean over the frames in
// which a glyph comes due and over the others, which tells the typing's share.
void BM_RatioEngineToBare(benchmark::State& state) {
  if (!GameReady(state)) return;
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context or pictures");
    gl.Close();
    return;
  }
  using Clock = std::chrono::steady_clock;
  double engineMs[2] = {0, 0}, bareMs[2] = {0, 0};  // [0] no glyph due, [1] a glyph due
  int engineFrames[2] = {0, 0}, bareFrames[2] = {0, 0};
  // The rounds that begin from here on, with the glyphs the bare program typed in each.
  const size_t firstRound = g_glyphsPerRound.size() + 1;
  std::vector<int> bareGlyphsPerRound, bareDrawsPerRound;
  int bareTyped = -1, bareDraws = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    EngineFrame();
    const auto t1 = Clock::now();
    const int phase = RoundPhase(g_engineFrames - 1);
    if (phase == 0) {
      if (bareTyped >= 0) {
        bareGlyphsPerRound.push_back(bareTyped);
        bareDrawsPerRound.push_back(bareDraws);
      }
      bareTyped = 0;
      bareDraws = 0;
    }
    if (bareTyped >= 0) bareTyped = gl.TypedAt(phase);
    if (gl.Frame(phase)) ++bareDraws;
    const auto t2 = Clock::now();
    const int e = g_typedThisFrame ? 1 : 0, b = gl.NewGlyphAt(phase) ? 1 : 0;
    engineMs[e] += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareMs[b] += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++engineFrames[e];
    ++bareFrames[b];
  }
  gl.Close();
  // The same work on both sides: every round that began and ended here, both counts. The
  // frames drawn are printed beside them: the engine also draws the frames of the click,
  // which the bare program, having no input to answer, keeps.
  bool same = !bareGlyphsPerRound.empty();
  std::string rounds;
  for (size_t r = 0; r < bareGlyphsPerRound.size(); ++r) {
    const size_t e = firstRound + r;
    const long long engine = e < g_glyphsPerRound.size() ? (long long)g_glyphsPerRound[e] : -1;
    const int engineDraws = e < g_drawsPerRound.size() ? g_drawsPerRound[e] : -1;
    std::printf("round %zu: engine typed %lld glyphs in %d frames drawn, bare %d in %d\n", r + 1, engine,
                engineDraws, bareGlyphsPerRound[r], bareDrawsPerRound[r]);
    same = same && engine == bareGlyphsPerRound[r];
    rounds += (rounds.empty() ? "" : ", ") + std::to_string(engine) + "/" + std::to_string(bareGlyphsPerRound[r]);
  }
  g_sameWork = same;
  g_roundsText = rounds.empty() ? "no whole round" : rounds;
  const int n = engineFrames[0] + engineFrames[1];
  if (n == 0) return;
  state.counters["engine_ms"] = (engineMs[0] + engineMs[1]) / n;
  state.counters["bare_ms"] = (bareMs[0] + bareMs[1]) / n;
  state.counters["ratio"] = (engineMs[0] + engineMs[1]) / (bareMs[0] + bareMs[1]);
  for (int g = 0; g < 2; ++g) {
    const std::string when = g ? "_glyph" : "_still";
    if (engineFrames[g]) state.counters["engine" + when + "_ms"] = engineMs[g] / engineFrames[g];
    if (bareFrames[g]) state.counters["bare" + when + "_ms"] = bareMs[g] / bareFrames[g];
  }
}
BENCHMARK(BM_RatioEngineToBare)->Unit(benchmark::kMillisecond)->Iterations(4 * kRoundFrames)->UseRealTime();

[[maybe_unused]] const bool kGoal =
    goal::AtMost("adventure frame vs bare", {"BM_RatioEngineToBare", "ratio", 1, "x"}, 1.3);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);  // the scene plays no sound; no device is needed
  goal::RunAndReport(argc, argv);
  goal::Line("adventure glyphs a round, engine/bare", g_roundsText, "equal every round", g_sameWork);
  gamebench::EndAndRemove(g_folder);
  return 0;
}
