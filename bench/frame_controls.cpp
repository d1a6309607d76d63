// Frame cost of the adventure scene with its controls at 1280 x 720 on the software
// rasteriser, through the game's own frame path (StartUp and RunOneFrame, fixed clock,
// no pacing): a full-screen background, eight push buttons, a selection-button grid of
// 40 items, and over them the history window open on its 100 entries, four rows of text
// in view and its scroll bar. Against it, a bare SDL + OpenGL 3.3 program draws the same
// frame the same way: one draw call a quad or frame part as the engine makes them (the
// background, the grid's nine-cell frame in its two draws, the 40 items and 8 buttons,
// the history's frame, each row's text twice from a texture the row's glyphs were typed
// into once, as the engine's rows keep theirs in a render target, and the scroll bar's
// track and knob, whose vertices go up with their draws), all blended, and presents.
// Goal: the engine's frame within 1.3 times the bare one.
//
// The scene does not move once the history is open, so the engine would keep its frame
// (rest) and draw nothing; each measured frame is forced through C_GameProg::ForceDraw,
// and the bare program draws every frame too. The two run in turns, one frame each, so a
// machine whose load drifts slows both alike. The engine's OpenGL device counts what it
// hands the driver (draw calls, vertices, texture uploads, vertex uploads), the bare
// program counts its own, and both are printed side by side: the goal line "frame work"
// says whether both did the same work. The bare program takes the places of the windows
// from the engine's windows once they stand (the frame cells, the rows' text areas, the
// scroll bar's quads), so both draw the same picture; its pictures and glyphs are its own.
//
// The game is driven through its scripts: the first script switches to the adventure,
// whose script sets up the windows with the window commands and the control functions
// and then waits. The history's entries are added by the benchmark straight into the
// engine's history (no script function adds entries without typing them); only then does
// the player's first wheel notch up, queued as input, open the history on its newest
// entry, and three more notches scroll it back so four entries stand in view. (A script
// that opened the history on a timer raced the benchmark: it opened on no entries.)
//
// Run headless: SDL_VIDEODRIVER=offscreen build/bench/bench_frame_controls
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "game_bench.h"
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
#include "app/game_prog.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/font/font.h"
#include "platform/gpu/gl_device.h"
#include "platform/image/image.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/event_main.h"

#include "gfx2d/history_window_layer.h"
#include "gfx2d/sel_buttons_layer.h"
#include "script/window_registry.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr uint32_t kFrameMs = 17;
constexpr int kButtons = 8, kItems = 40, kColumns = 8;
// The buttons: a row along the top of the screen (centred screen pixels).
constexpr float kBtnW = 120, kBtnH = 40, kBtnY = -320, kBtnPitch = 140;
// The grid window and its cells: eight columns of five rows.
constexpr float kGridW = 1000, kGridH = 420, kGridX = 0, kGridY = 40;
constexpr float kCellW = 112, kCellH = 72, kMarginL = 20, kMarginT = 20, kColSpace = 8, kRowSpace = 8;
// The history rows as the history window lays them out (design pixels from the centre).
constexpr float kRowPitch = 166, kFirstRowY = -250, kRowW = 850;
constexpr int kRowFont = 26, kCharSpacing = 2, kLineSpacing = 2;

// The entries (UTF-8 here, code page 932 in the engine).
const char* const kLines[] = {
    "夕暮れの町に明かりがひとつずつ灯り、石畳の道を人々が家路へ急ぐ。",
    "広場の噴水のそばでは、旅の楽師が古い歌を静かに奏でている。",
    "ミナは窓辺に立ち、遠くの山並みが紫に染まっていくのを眺めた。",
};
constexpr int kEntries = 100;
// The rows in view after three notches back from the newest entry: 96 to 99.
constexpr int kFirstShown = kEntries - 4;

std::string Cp932(const std::string& utf8) { return sys::Utf8ToCp932(utf8).value_or(""); }

// ---- the game ----

float ButtonX(int i) { return (i - (kButtons - 1) / 2.0f) * kBtnPitch; }

std::string MakeGameFolder() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("orvanta-bench-controls-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path demo = fs::path(ORVANTA_DEMO_DIR);
  for (const char* f : {"white.bmp", "NowLoad.png", "NowLoadCur.png", "baseLightShader.fx", "ShadowMap.fx",
                        "2DShader.fx", "datesTable.lua", "eventProg.lua", "scriptSettings.lua", "bg_town.png",
                        "win_h.png", "eventMacro.evt"})
    fs::copy_file(demo / f, dir / f, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "globalData.lua") << "g_Lua_ScreenWidth = 1280\ng_Lua_ScreenHeight = 720\ng_Lua_UseShader = 1\n";
  std::ofstream(dir / "0first.evt", std::ios::binary)
      << "*start\n"
         "ScSetNextScene(\"SCENE_SANDBOX\")\n"
         "ScWait(600000)\n";
  auto n = [](float v) { return std::to_string(int(v)); };
  std::string s =
      "*start\n"
      "@[HistorySetting add=\"true\"]\n"
      "@[SetWindow type=\"PLN\" page=\"0\" file=\"bg_town.png\" width=\"1280\" height=\"720\" Upper=\"false\"]\n"
      "@[OpenWindow type=\"PLN\" page=\"0\"]\n";
  for (int i = 0; i < kButtons; ++i)
    s += "@[SetWindow type=\"BTN\" page=\"" + std::to_string(i) + "\" file=\"white.bmp\" width=\"" + n(kBtnW) +
         "\" height=\"" + n(kBtnH) + "\" pos_x=\"" + n(ButtonX(i)) + "\" pos_y=\"" + n(kBtnY) + "\"]\n" +
         "@[OpenWindow type=\"BTN\" page=\"" + std::to_string(i) + "\"]\n";
  s += "@[SetWindow type=\"SELBTN\" page=\"0\" file=\"win_h.png\" width=\"" + n(kGridW) + "\" height=\"" + n(kGridH) +
       "\" pos_x=\"" + n(kGridX) + "\" pos_y=\"" + n(kGridY) + "\"]\n";
  s += "ScSetSelectButtonLayout(0, " + n(kMarginL) + ", " + n(kMarginT) + ", " + std::to_string(kColumns) + ", " +
       std::to_string(kItems) + ", " + n(kColSpace) + ", " + n(kRowSpace) + ")\n";
  s += "ScSetSelectButtonParts(0, \"white.bmp\", " + n(kCellW) + ", " + n(kCellH) + ")\n";
  for (int i = 0; i < kItems; ++i)
    s += "ScAddSelectButtonsItem(0, \"item" + std::to_string(i) + "\", \"2dfirst.evt\", \"start\")\n";
  s += "@[OpenWindow type=\"SELBTN\" page=\"0\"]\n"
       "ScSelectActive(\"SELBTN\", 0)\n"
       "@[SetWindow type=\"HIST\" page=\"0\" file=\"win_h.png\" width=\"1280\" height=\"720\"]\n"
       // The benchmark adds the entries, then the player's wheel opens the view on them.
       "ScWait(600000)\n";
  std::ofstream(dir / "2dfirst.evt", std::ios::binary) << s;
  return dir.string();
}

uint32_t g_clock = 1000;
std::string g_folder;
bool g_histByRegistry = false;  // the history window made through the registry
bool g_force = false;  // every frame drawn, never kept
int g_engineDraws = 0;

bool InAdventure() { return g_CurrentScene && g_CurrentScene->Kind() == kSceneSandBox; }
C_HistoryWindowLayer* History() {
  return g_CurrentScene ? g_CurrentScene->Windows().history : nullptr;
}
C_SelButtonsLayer* Grid() {
  return g_CurrentScene ? dynamic_cast<C_SelButtonsLayer*>(g_CurrentScene->FindWindow("SELBTN", 0)) : nullptr;
}

gpu::GlWorkCounts g_lastEngineWork;  // what the last engine frame handed the driver

void EngineFrame() {
  win::SetActive(true);
  g_clock += kFrameMs;
  if (g_force && g_GameProg) g_GameProg->ForceDraw();
  const gpu::GlWorkCounts before = gpu::GlWork();
  RunOneFrame();
  const gpu::GlWorkCounts& after = gpu::GlWork();
  g_lastEngineWork = {after.draws - before.draws, after.vertices - before.vertices,
                      after.textureUploads - before.textureUploads, after.bufferUploads - before.bufferUploads};
  if (!g_GameProg->KeptLastFrame()) ++g_engineDraws;
  uint32_t px = 0;
  gpu::Rect one{0, 0, 1, 1};
  g_Device->ReadPixels(nullptr, &one, &px, 4);
}

bool StartGame(std::string* why) {
  g_folder = MakeGameFolder();
  std::filesystem::current_path(g_folder);
  sys::SetClock([] { return g_clock; });
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
  SetStartupSeed(1);
  SetDevicePacing(false);
  if (!StartUp()) return *why = "the game did not start", false;
  for (int i = 0; i < 300 && !InAdventure(); ++i) EngineFrame();
  if (!InAdventure() || !g_EventMain) return *why = "the adventure scene did not start", false;
  for (int i = 0; i < 60 && !History(); ++i) EngineFrame();
  // The SetWindow command leaves "HIST" unmade in this scene; the registry makes it as
  // the command would have.
  if (!History()) {
    g_histByRegistry = true;
    SetupWindow(g_CurrentScene->Windows(), "HIST", 0, "win_h.png", kWidth, kHeight, 0, 0, false, true);
  }
  if (!History()) {
    *why = std::string("the script did not set up the history window (grid ") + (Grid() ? std::to_string(Grid()->items.size()) : "none") + ")";
    return false;
  }
  if (History()->opened || History()->Front()->Alpha() != 0 ||
      g_CurrentScene->EventFields().eventState == kEventHistoryView)
    return *why = "the history opened before its entries were added", false;
  MessageHistory& h = g_EventMain->history;
  for (int i = 0; i < kEntries && h.texts.size() < MessageHistory::kMaxEntries; ++i)
    h.AddHistory(Cp932(kLines[i % 3]), "", true);
  if (h.texts.size() != size_t(kEntries)) return *why = "the history does not hold 100 entries", false;
  C_HistoryWindowLayer* hist = History();
  // Wheel up over the closed history opens it on the newest entry (99).
  EngineFrame();
  win::QueueEvent(win::WheelEvent(1, kWidth / 2, kHeight / 2));
  for (int i = 0; i < 120 && !hist->opened; ++i) EngineFrame();
  if (!hist->opened) return *why = "the history did not open", false;
  // Three notches back, a frame apart, as the player's wheel.
  for (int k = 0; k < 3; ++k) {
    win::QueueEvent(win::WheelEvent(1, kWidth / 2, kHeight / 2));
    EngineFrame();
    EngineFrame();
  }
  if (hist->scrollPos != kFirstShown) {
    *why = "the history stands at entry " + std::to_string(hist->scrollPos) + ", not " + std::to_string(kFirstShown);
    return false;
  }
  C_SelButtonsLayer* grid = Grid();
  if (!grid || int(grid->items.size()) != kItems) return *why = "the grid does not hold its 40 items", false;
  // Warm-up: the programs of every draw are built on first use.
  g_force = true;
  for (int i = 0; i < 30; ++i) EngineFrame();
  std::printf("engine draws into the window itself: %s\n", gpu::GlDeviceDrawsIntoWindow(g_Device) ? "yes" : "no");
  std::printf("engine frame: %llu draws, %llu vertices, %llu texture uploads, %llu buffer uploads\n",
              (unsigned long long)g_lastEngineWork.draws, (unsigned long long)g_lastEngineWork.vertices,
              (unsigned long long)g_lastEngineWork.textureUploads, (unsigned long long)g_lastEngineWork.bufferUploads);
  return true;
}

bool GameReady(benchmark::State& state) { return gamebench::StartOnce(state, StartGame); }

// ---- the bare program ----

// The bare program draws what the engine's frame draws, draw for draw: the same quads
// and nine-cell frames, one draw call each as the engine makes them, from vertex buffers
// filled once, with the history rows' text in textures of their own that were typed into
// once (as the engine's rows keep their text in a render target), each drawn twice; only
// the scroll bar's two draws send their vertices along each frame, as the engine's do.
// The geometry is read off the engine's windows once they stand, so both draw the same
// places; the pictures and the glyphs are the bare program's own.
struct Bare {
  struct Vertex {
    float x, y, u, v;
    uint32_t rgba;  // bytes r, g, b, a
  };
  // One draw: a range of a vertex buffer, its texture, and where the unit square goes
  // (xform: scale x, y and offset x, y in screen pixels; pre-placed vertices scale by 1).
  struct Draw {
    GLuint* tex;
    GLenum mode;
    int first, count;
    float xform[4];
    float uv[4];  // u scale, v scale, u offset, v offset
  };
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, streamVbo = 0, texBg = 0, texFrame = 0, texWhite = 0, texGlyphs = 0;
  GLuint rowTex[C_HistoryWindowLayer::kRows] = {}, rowFbo = 0;
  GLint xformAt = -1, uvAt = -1;
  std::vector<Vertex> verts;  // the static buffer
  std::vector<Draw> draws;
  std::vector<Vertex> track, knob;  // the scroll bar, sent each frame
  // What one frame hands the driver, counted as the engine's device counts its own.
  gpu::GlWorkCounts perFrame;

  static uint32_t Rgba(uint32_t argb) {
    return (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16 | (argb & 0xFF000000u);
  }
  static void Quad(std::vector<Vertex>& to, float l, float t, float w, float h, float u0, float v0, float u1,
                   float v1, uint32_t rgba) {
    const float r = l + w, b = t + h;
    to.insert(to.end(), {{l, t, u0, v0, rgba}, {r, t, u1, v0, rgba}, {l, b, u0, v1, rgba},
                         {l, b, u0, v1, rgba}, {r, t, u1, v0, rgba}, {r, b, u1, v1, rgba}});
  }

  // The unit square as a strip, drawn scaled into a rectangle of the screen (centred
  // design pixels, as the engine places its pages) with a part of the texture.
  int unitFirst = 0;
  void Rect(GLuint* tex, float cx, float cy, float w, float h, float u0 = 0, float u1 = 1) {
    draws.push_back({tex, GL_TRIANGLE_STRIP, unitFirst, 4,
                     {w, h, cx - w / 2 + kWidth / 2, cy - h / 2 + kHeight / 2}, {u1 - u0, 1, u0, 0}});
  }
  // A window's nine-cell frame as the engine lays it out: the centre cell, then the rest.
  void NineCell(GLuint* tex, const std::vector<FrameVertex>& cells) {
    const int first = int(verts.size());
    for (const FrameVertex& c : cells) verts.push_back({c.x, c.y, c.u, c.v, Rgba(c.diffuse)});
    draws.push_back({tex, GL_TRIANGLES, first, 6, {1, 1, 0, 0}, {1, 1, 0, 0}});
    draws.push_back({tex, GL_TRIANGLES, first + 6, int(cells.size()) - 6, {1, 1, 0, 0}, {1, 1, 0, 0}});
  }

  // The rows' text, typed once into a texture each the size of the row's text area: the
  // glyphs of the engine's font from an atlas, eight outline copies and the glyph twice,
  // laid out as the typewriter lays out a row.
  bool TypeRows(C_HistoryWindowLayer* h) {
    baregl::GlyphAtlas atlas;
    std::vector<std::string> lines;
    for (const char* l : kLines) lines.push_back(Cp932(l));
    if (!atlas.Build(lines, kRowFont)) return false;
    texGlyphs = atlas.texture;
    static const float kOutline[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    glGenFramebuffers(1, &rowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rowFbo);
    for (int k = 0; k < C_HistoryWindowLayer::kRows; ++k) {
      C_WindowLayer* row = h->rows[k];
      const int w = int(row->textWidth), ht = int(row->textHeight);
      rowTex[k] = baregl::Texture(w, ht, nullptr);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rowTex[k], 0);
      glViewport(0, 0, w, ht);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      std::vector<Vertex> glyphs;
      int penX = 0, line = 0, lineBytes = 0;
      baregl::ForEachCharacter(lines[(kFirstShown + k) % 3], [&](uint32_t code, bool two) {
        const baregl::GlyphAtlas::Glyph& g = atlas.glyphs[code];
        if (int(g.advance) + kCharSpacing + penX > w) penX = 0, lineBytes = 0, ++line;
        const float l = float(penX), t = float((kRowFont + kLineSpacing) * line), gh = atlas.glyphHeight;
        for (const auto& o : kOutline)
          Quad(glyphs, l + o[0], t + o[1], g.quadWidth, gh, g.u0, g.v0, g.u1, g.v1, 0xFF000000u);
        Quad(glyphs, l, t, g.quadWidth, gh, g.u0, g.v0, g.u1, g.v1, 0xFFFFFFFFu);
        Quad(glyphs, l, t, g.quadWidth, gh, g.u0, g.v0, g.u1, g.v1, 0xFFFFFFFFu);
        penX += int(g.advance) + kCharSpacing;
        lineBytes += two ? 2 : 1;
        if (lineBytes >= 80 || penX >= w) penX = 0, lineBytes = 0, ++line;
      });
      glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * glyphs.size()), glyphs.data(), GL_STREAM_DRAW);
      // Glyph pixel (x, y) of the row onto the texture, its top line in the texture's
      // first row, so the row is drawn the right way up with the texture read as is.
      glUniform4f(xformAt, float(kWidth) / w, -float(kHeight) / ht, 0, float(kHeight));
      glUniform4f(uvAt, 1, 1, 0, 0);
      Use(streamVbo);
      glBindTexture(GL_TEXTURE_2D, texGlyphs);
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(glyphs.size()));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    // Each row's text twice, at the row's text area.
    for (int k = 0; k < C_HistoryWindowLayer::kRows; ++k) {
      C_WindowLayer* row = h->rows[k];
      const LayerPage* p = row->Front();
      const float cx = row->textOffsetX + p->x, cy = row->textOffsetY + p->y;
      for (int twice = 0; twice < 2; ++twice) Rect(&rowTex[k], cx, cy, row->textWidth + 1, row->textHeight + 1);
    }
    return glGetError() == GL_NO_ERROR;
  }

  void Use(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
  }

  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    C_HistoryWindowLayer* h = History();
    C_SelButtonsLayer* grid = Grid();
    if (!h || !grid) return false;
    const char* vs =
        "#version 330 core\nin vec2 p; in vec2 t; in vec4 c; out vec2 vt; out vec4 vc;\n"
        "uniform vec4 xform; uniform vec4 uvx;\n"
        "void main(){ vec2 q = p * xform.xy + xform.zw; vt = t * uvx.xy + uvx.zw; vc = c;\n"
        "  gl_Position = vec4(q.x / 640.0 - 1.0, 1.0 - q.y / 360.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;\n"
        "void main(){ o = texture(s, vt) * vc; }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "t", "c"});
    xformAt = glGetUniformLocation(program, "xform");
    uvAt = glGetUniformLocation(program, "uvx");
    img::Image bg, win, white;
    const std::string demo = ORVANTA_DEMO_DIR;
    if (!baregl::LoadPicture(demo + "/bg_town.png", bg) || !baregl::LoadPicture(demo + "/win_h.png", win) ||
        !baregl::LoadPicture(demo + "/white.bmp", white))
      return false;
    texBg = baregl::Texture(bg);
    texFrame = baregl::Texture(win);
    texWhite = baregl::Texture(white);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &streamVbo);
    for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The unit square, as a strip.
    unitFirst = int(verts.size());
    verts.insert(verts.end(), {{0, 0, 0, 0, 0xFFFFFFFFu}, {0, 1, 0, 1, 0xFFFFFFFFu}, {1, 0, 1, 0, 0xFFFFFFFFu},
                               {1, 1, 1, 1, 0xFFFFFFFFu}});
    // In the engine's order: the background, the grid's frame and its items, the
    // buttons, the history's frame, its rows, its scroll bar.
    Rect(&texBg, 0, 0, kWidth, kHeight);
    NineCell(&texFrame, grid->frameVertices);
    for (int i = 0; i < kItems; ++i)
      Rect(&texWhite, kGridX - kGridW / 2 + kMarginL + kCellW / 2 + i % kColumns * (kCellW + kColSpace),
           kGridY - kGridH / 2 + kMarginT + kCellH / 2 + i / kColumns * (kCellH + kRowSpace), kCellW, kCellH, 0, 0.2f);
    for (int i = 0; i < kButtons; ++i) Rect(&texWhite, ButtonX(i), kBtnY, kBtnW, kBtnH, 0.2f, 0.4f);
    NineCell(&texFrame, h->frameVertices);
    if (!TypeRows(h)) return false;
    // The scroll bar's track and knob as the slider builds them.
    FrameVertex sv[kSlideVertexCount];
    h->scrollBar->BuildQuads(0, sv);
    for (int i = 0; i < kSlideVertexCount; ++i)
      (i < 6 ? track : knob).push_back({sv[i].x, sv[i].y, sv[i].u, sv[i].v, Rgba(sv[i].diffuse)});
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * verts.size()), verts.data(), GL_STATIC_DRAW);
    perFrame.draws = draws.size() + 2;
    for (const Draw& d : draws) perFrame.vertices += uint64_t(d.count);
    perFrame.vertices += track.size() + knob.size();
    perFrame.bufferUploads = 2;
    return glGetError() == GL_NO_ERROR;
  }

  // One frame, drawn every time (the engine's are forced).
  void Frame() {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Use(vbo);
    for (const Draw& d : draws) {
      glBindTexture(GL_TEXTURE_2D, *d.tex);
      glUniform4fv(xformAt, 1, d.xform);
      glUniform4fv(uvAt, 1, d.uv);
      glDrawArrays(d.mode, d.first, d.count);
    }
    // The scroll bar sends its vertices with each draw.
    glUniform4f(xformAt, 1, 1, 0, 0);
    glUniform4f(uvAt, 1, 1, 0, 0);
    glBindTexture(GL_TEXTURE_2D, texWhite);
    for (const std::vector<Vertex>* part : {&track, &knob}) {
      glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * part->size()), part->data(), GL_STREAM_DRAW);
      Use(streamVbo);
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(part->size()));
    }
    baregl::PresentAndWait(window);
  }

  void Close() {
    for (GLuint t : {texBg, texFrame, texWhite, texGlyphs})
      if (t) glDeleteTextures(1, &t);
    for (GLuint t : rowTex)
      if (t) glDeleteTextures(1, &t);
    if (rowFbo) glDeleteFramebuffers(1, &rowFbo);
    if (program) glDeleteProgram(program);
    for (GLuint b : {vbo, streamVbo})
      if (b) glDeleteBuffers(1, &b);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
  }
};

// ---- the measurements ----

constexpr int kFrames = 120;

void BM_EngineControlsFrame(benchmark::State& state) {
  if (!GameReady(state)) return;
  for (auto _ : state) EngineFrame();
}
BENCHMARK(BM_EngineControlsFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

void BM_BareControlsFrame(benchmark::State& state) {
  if (!GameReady(state)) return;  // the bare program draws where the engine's windows stand
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context or pictures");
    gl.Close();
    return;
  }
  for (auto _ : state) gl.Frame();
  gl.Close();
}
BENCHMARK(BM_BareControlsFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

bool g_sameWork = false;
std::string g_workText = "not run";
std::string g_pictureText = "not compared";

// Both side by side, one frame of each per iteration (the goal: ratio <= 1.3).
void BM_RatioEngineToBare(benchmark::State& state) {
  if (!GameReady(state)) return;
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context or pictures");
    gl.Close();
    return;
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> engineMs, bareMs;
  int frames = 0, bareDraws = 0;
  const int drawsBefore = g_engineDraws;
  gpu::GlWorkCounts engineWork;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    EngineFrame();
    const auto t1 = Clock::now();
    gl.Frame();
    ++bareDraws;
    const auto t2 = Clock::now();
    engineMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    bareMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    ++frames;
    engineWork.draws += g_lastEngineWork.draws;
    engineWork.vertices += g_lastEngineWork.vertices;
    engineWork.textureUploads += g_lastEngineWork.textureUploads;
    engineWork.bufferUploads += g_lastEngineWork.bufferUploads;
  }
  const int engineDraws = g_engineDraws - drawsBefore;
  const gpu::GlWorkCounts& b = gl.perFrame;
  const gpu::GlWorkCounts bareWork{b.draws * bareDraws, b.vertices * bareDraws, b.textureUploads * bareDraws,
                                   b.bufferUploads * bareDraws};
  auto text = [](const gpu::GlWorkCounts& w) {
    return std::to_string(w.draws) + " draws, " + std::to_string(w.vertices) + " vertices, " +
           std::to_string(w.textureUploads) + " texture and " + std::to_string(w.bufferUploads) + " vertex uploads";
  };
  std::printf("engine: %d frames drawn, %s\nbare:   %d frames drawn, %s\n", engineDraws, text(engineWork).c_str(),
              bareDraws, text(bareWork).c_str());
  g_sameWork = engineDraws == bareDraws && engineWork.draws == bareWork.draws &&
               engineWork.vertices == bareWork.vertices && engineWork.textureUploads == bareWork.textureUploads &&
               engineWork.bufferUploads == bareWork.bufferUploads;
  g_workText = std::to_string(engineDraws) + "/" + std::to_string(bareDraws) + " frames, " +
               std::to_string(engineWork.draws) + "/" + std::to_string(bareWork.draws) + " draws, " +
               std::to_string(engineWork.textureUploads) + "/" + std::to_string(bareWork.textureUploads) +
               " texture uploads";
  // One frame of each, read back whole and compared: how much of the picture differs.
  {
    std::vector<uint32_t> e(size_t(kWidth) * kHeight), b(size_t(kWidth) * kHeight);
    EngineFrame();
    gpu::Rect all{0, 0, kWidth, kHeight};
    g_Device->ReadPixels(nullptr, &all, e.data(), kWidth * 4);
    gl.Frame();
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, b.data());
    size_t differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = e[size_t(y) * kWidth + x], q = b[size_t(kHeight - 1 - y) * kWidth + x];
        int d = 0;
        for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
        if (d > 48) ++differ;
      }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%% of pixels", 100.0 * differ / (double(kWidth) * kHeight));
    g_pictureText = text;
    std::printf("screenshots: %s differ by more than 48 in a channel\n", text);
  }
  gl.Close();
  if (frames == 0) return;
  // Medians of the frames: a frame that the machine's other work stretched, on either
  // side, does not decide the figure.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double engine = median(engineMs), bare = median(bareMs);
  state.counters["engine_ms"] = engine;
  state.counters["bare_ms"] = bare;
  state.counters["ratio"] = bare > 0 ? engine / bare : 0;
}
BENCHMARK(BM_RatioEngineToBare)->Unit(benchmark::kMillisecond)->Iterations(2 * kFrames)->UseRealTime();

[[maybe_unused]] const bool kGoal =
    goal::AtMost("controls frame vs bare", {"BM_RatioEngineToBare", "ratio", 1, "x"}, 1.3);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  goal::RunAndReport(argc, argv);
  goal::Line("controls frame work, engine/bare", g_workText, "equal", g_sameWork);
  std::printf("history window made %s\n", g_histByRegistry ? "through the registry" : "by the script");
  std::printf("screenshots compared at one frame: %s differ\n", g_pictureText.c_str());
  ShutDown();
  if (!g_folder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(g_folder, ec);
  }
  return 0;
}
