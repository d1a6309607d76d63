// Frame cost of the adventure scene with its controls at 1280 x 720 on the software
// rasteriser, through the game's own frame path (StartUp and RunOneFrame, fixed clock,
// no pacing): a full-screen background, eight push buttons, a selection-button grid of
// 40 items, and over them the history window open on its 100 entries, four rows of text
// in view and its scroll bar. Against it, a bare SDL + OpenGL 3.3 program draws the same
// quads each frame: the background, the button quads, the grid's nine-cell frame and its
// 40 item quads, the history window's nine-cell frame, the scroll bar's track and knob
// and the quads of every glyph in the rows (eight outline copies and the glyph twice, as
// the typewriter draws them), all blended, and presents.
// Goal: the engine's frame within 1.3 times the bare one.
//
// The scene does not move once the history is open, so the engine would keep its frame
// (rest) and draw nothing; each measured frame is forced through C_GameProg::ForceDraw,
// and the bare program draws every frame too. Both sides count the frames they drew and
// the glyphs they drew, printed side by side, so both did the same work.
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
#include "app/game_prog.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/font/font.h"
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
bool g_started = false;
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
uint64_t RowGlyphs() {
  uint64_t n = 0;
  if (C_HistoryWindowLayer* h = History())
    for (auto* r : h->rows) n += r->glyphsDrawn;
  return n;
}

void EngineFrame() {
  win::SetActive(true);
  g_clock += kFrameMs;
  if (g_force && g_GameProg) g_GameProg->ForceDraw();
  RunOneFrame();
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
  return true;
}

bool GameReady(benchmark::State& state) {
  static bool tried = false;
  static std::string why;
  if (!tried) {
    tried = true;
    g_started = StartGame(&why);
    if (!g_started) std::printf("engine: %s\n", why.c_str());
  }
  if (!g_started) state.SkipWithError(why.c_str());
  return g_started;
}

// ---- the bare program ----

struct Bare {
  struct Vertex {
    float x, y, u, v;
    uint32_t rgba;  // bytes r, g, b, a
  };
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, texBg = 0, texFrame = 0, texWhite = 0, texGlyphs = 0;
  // The vertices of one frame, built once: the scene does not move. Runs of one texture.
  std::vector<Vertex> verts;
  struct Run {
    GLuint* tex;
    int first, count;
  };
  std::vector<Run> runs;
  int glyphs = 0;  // glyphs drawn each frame

  static GLuint Texture(const img::Image& im) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(im.width), GLsizei(im.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 im.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  }
  static bool LoadPicture(const std::string& path, img::Image& out) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return !bytes.empty() && img::DecodeTexture(bytes.data(), bytes.size(), 0, 0, out);
  }
  void Quad(float l, float t, float w, float h, float u0, float v0, float u1, float v1, uint32_t rgba) {
    const float r = l + w, b = t + h;
    verts.insert(verts.end(), {{l, t, u0, v0, rgba}, {r, t, u1, v0, rgba}, {l, b, u0, v1, rgba},
                               {l, b, u0, v1, rgba}, {r, t, u1, v0, rgba}, {r, b, u1, v1, rgba}});
  }
  void Begin(GLuint* tex) { runs.push_back({tex, int(verts.size()), 0}); }
  void End() { runs.back().count = int(verts.size()) - runs.back().first; }

  // A nine-cell frame with a 24-pixel border cut from the 64 x 64 frame picture, for a
  // window of w x h centred at (cx, cy) from the screen's centre.
  void NineCell(float cx, float cy, float w, float h) {
    const float L = cx - w / 2 + kWidth / 2, T = cy - h / 2 + kHeight / 2, R = L + w, B = T + h, b = 24,
                k = 1.0f / 63;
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
    for (const auto& c : cells) Quad(c[0], c[2], c[1] - c[0], c[3] - c[2], c[4], c[6], c[5], c[7], 0xFFFFFFFFu);
  }

  // The rows' glyphs, rendered once into an atlas with the engine's font and laid out as
  // the typewriter lays out a row's text.
  bool Glyphs() {
    const int side = 2 * kRowFont, perRow = 16;
    auto f = font::OpenFont({"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", side, 400, false});
    if (!f) return false;
    const font::TextMetrics& tm = f->GetTextMetrics();
    std::map<uint32_t, int> cellOf;
    std::vector<uint32_t> codes;
    auto each = [](const std::string& t, auto&& fn) {
      for (size_t i = 0; i < t.size();) {
        const bool two = sys::IsLeadByte(uint8_t(t[i])) && i + 1 < t.size();
        fn(two ? (uint32_t(uint8_t(t[i])) << 8 | uint8_t(t[i + 1])) : uint8_t(t[i]), two);
        i += two ? 2 : 1;
      }
    };
    for (const char* line : kLines)
      each(Cp932(line), [&](uint32_t code, bool) {
        if (!cellOf.count(code)) cellOf[code] = int(codes.size()), codes.push_back(code);
      });
    const int rows = (int(codes.size()) + perRow - 1) / perRow;
    img::Image atlas;
    atlas.width = img::NextPowerOfTwo(perRow * side);
    atlas.height = img::NextPowerOfTwo(rows * side);
    atlas.pixels.assign(size_t(atlas.width) * atlas.height, 0x00FFFFFFu);
    font::Glyph g;
    std::vector<float> advance(codes.size()), quadW(codes.size());
    for (size_t c = 0; c < codes.size(); ++c) {
      f->GetGlyph(codes[c], g);
      const int cx = int(c) % perRow * side, cy = int(c) / perRow * side;
      font::CopyGlyphToTexels(g, tm.ascent, std::min(tm.height, side), &atlas.pixels[size_t(cy) * atlas.width + cx],
                              side, side, int(atlas.width));
      advance[c] = (g.blackBoxX + g.originX) * 0.5f;
      quadW[c] = g.cellIncX * 0.5f;
    }
    texGlyphs = Texture(atlas);
    static const float kOutline[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    Begin(&texGlyphs);
    for (int k = 0; k < C_HistoryWindowLayer::kRows; ++k) {
      const float areaX = kWidth / 2 - kRowW / 2, areaY = kHeight / 2 + kRowPitch * k + kFirstRowY - 80;
      int penX = 0, line = 0, lineBytes = 0;
      each(Cp932(kLines[(kFirstShown + k) % 3]), [&](uint32_t code, bool two) {
        const int c = cellOf[code];
        if (int(advance[c]) + kCharSpacing + penX > kRowW) penX = 0, lineBytes = 0, ++line;
        const float u0 = float(c % perRow * side) / atlas.width, v0 = float(c / perRow * side) / atlas.height;
        const float u1 = u0 + float(side) / atlas.width, v1 = v0 + float(side) / atlas.height;
        const float l = areaX + penX, t = areaY + float((kRowFont + kLineSpacing) * line), h = tm.height * 0.5f;
        for (const auto& o : kOutline) Quad(l + o[0], t + o[1], quadW[c], h, u0, v0, u1, v1, 0xFF000000u);
        Quad(l, t, quadW[c], h, u0, v0, u1, v1, 0xFFFFFFFFu);
        Quad(l, t, quadW[c], h, u0, v0, u1, v1, 0xFFFFFFFFu);
        ++glyphs;
        penX += int(advance[c]) + kCharSpacing;
        lineBytes += two ? 2 : 1;
        if (lineBytes >= 80 || penX >= kRowW) penX = 0, lineBytes = 0, ++line;
      });
    }
    End();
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
    img::Image bg, win, white;
    const std::string demo = ORVANTA_DEMO_DIR;
    if (!LoadPicture(demo + "/bg_town.png", bg) || !LoadPicture(demo + "/win_h.png", win) ||
        !LoadPicture(demo + "/white.bmp", white))
      return false;
    texBg = Texture(bg);
    texFrame = Texture(win);
    texWhite = Texture(white);
    // In the engine's order: background, grid, buttons, then the history over them.
    Begin(&texBg);
    Quad(0, 0, kWidth, kHeight, 0, 0, 1, 1, 0xFFFFFFFFu);
    End();
    Begin(&texFrame);
    NineCell(kGridX, kGridY, kGridW, kGridH);
    End();
    Begin(&texWhite);
    const float gl = kGridX - kGridW / 2 + kWidth / 2 + kMarginL, gt = kGridY - kGridH / 2 + kHeight / 2 + kMarginT;
    for (int i = 0; i < kItems; ++i)
      Quad(gl + i % kColumns * (kCellW + kColSpace), gt + i / kColumns * (kCellH + kRowSpace), kCellW, kCellH, 0, 0,
           0.2f, 1, 0xFFFFFFFFu);
    for (int i = 0; i < kButtons; ++i)
      Quad(ButtonX(i) - kBtnW / 2 + kWidth / 2, kBtnY - kBtnH / 2 + kHeight / 2, kBtnW, kBtnH, 0.2f, 0, 0.4f, 1,
           0xFFFFFFFFu);
    End();
    Begin(&texFrame);
    NineCell(0, 0, kWidth, kHeight);
    End();
    if (!Glyphs()) return false;
    // The scroll bar: its track and its knob, plain colours.
    Begin(&texWhite);
    const float sx = kWidth / 2 + kWidth / 2 - 38 - 16, sy = 24;
    Quad(sx, sy, 32, kHeight - 48, 0, 0, 1, 1, 0x12000000u);
    Quad(sx, sy + (kHeight - 48) - 32, 32, 32, 0, 0, 1, 1, 0xFFB46940u);
    End();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * verts.size(), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    return glGetError() == GL_NO_ERROR;
  }

  // One frame, drawn every time (the engine's are forced): the vertices go up anew each
  // frame, as the engine's do.
  void Frame() {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(Vertex) * verts.size()), verts.data());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glBindVertexArray(vao);
    for (const Run& r : runs) {
      glBindTexture(GL_TEXTURE_2D, *r.tex);
      glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    SDL_GL_SwapWindow(window);
    unsigned char px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  }

  void Close() {
    for (GLuint t : {texBg, texFrame, texWhite, texGlyphs})
      if (t) glDeleteTextures(1, &t);
    if (program) glDeleteProgram(program);
    if (vbo) glDeleteBuffers(1, &vbo);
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
  double engineMs = 0, bareMs = 0;
  int frames = 0, bareDraws = 0;
  const int drawsBefore = g_engineDraws;
  const uint64_t glyphsBefore = RowGlyphs();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    EngineFrame();
    const auto t1 = Clock::now();
    gl.Frame();
    ++bareDraws;
    const auto t2 = Clock::now();
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++frames;
  }
  const int engineDraws = g_engineDraws - drawsBefore;
  const uint64_t engineGlyphs = RowGlyphs() - glyphsBefore;
  const uint64_t bareGlyphs = uint64_t(gl.glyphs) * bareDraws;
  std::printf("engine: %d frames drawn, %llu row glyphs; bare: %d frames drawn, %llu glyphs; grid items %zu, "
              "bare quads a frame %zu\n",
              engineDraws, (unsigned long long)engineGlyphs, bareDraws, (unsigned long long)bareGlyphs,
              Grid() ? Grid()->items.size() : size_t(0), gl.verts.size() / 6);
  g_sameWork = engineDraws == bareDraws && engineGlyphs == bareGlyphs;
  g_workText = std::to_string(engineDraws) + "/" + std::to_string(bareDraws) + " frames, " +
               std::to_string(engineGlyphs) + "/" + std::to_string(bareGlyphs) + " glyphs";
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
  state.counters["engine_ms"] = engineMs / frames;
  state.counters["bare_ms"] = bareMs / frames;
  state.counters["ratio"] = engineMs / bareMs;
}
BENCHMARK(BM_RatioEngineToBare)->Unit(benchmark::kMillisecond)->Iterations(2 * kFrames)->UseRealTime();

[[maybe_unused]] const bool kGoal =
    goal::AtMost("controls frame vs bare", {"BM_RatioEngineToBare", "ratio", 1, "x"}, 1.3);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  goal::RunAndReport(argc, argv);
  goal::Line("controls frames and row glyphs, engine/bare", g_workText, "equal", g_sameWork);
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
