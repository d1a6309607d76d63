// Frame cost of the adventure scene's deformable pictures at 1280 x 720 on the software
// rasteriser, through the game's own frame path (StartUp and RunOneFrame, fixed clock, no
// pacing, as the harness runs it): four stand characters of 2,000 vertices each swaying
// over the park background, then a three-part event picture (a base and its _l1 and _l2
// layers, the demo's own) fading in, cross-fading to itself and fading out, in a loop.
// Against it, a bare SDL + OpenGL 3.3 program draws the same meshes each frame: it sways
// and springs the same vertices on the processor with the same rule, writes them into a
// streamed buffer, draws the background and every stand character (the old picture under
// the new one while they cross-fade), and puts the event picture's parts into an
// offscreen target that reaches the screen tinted once by the picture's fade.
// Goal: the engine's frame within 1.3 times the bare one.
//
// The game is driven by its scripts: the first switches to the adventure, whose script
// places the characters and runs the event picture's round. After every engine frame the
// benchmark reads what the scene drew (which pages of which layer, their alpha, place,
// scale and sway) and the bare program draws exactly that, from its own copies of the
// meshes and pictures (only the set-up borrows the engine's file readers); it counts the
// mesh vertices each side wrote, which must agree. Both run side by side, one frame of
// each in turn, and every frame is waited for (one pixel read back), since software GL
// otherwise queues work without doing it.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/bench/bench_frame_pictures
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/game_prog.h"
#include "bare_gl.h"
#include "game_bench.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/sldt_file.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "goal_report.h"
#include "platform/image/image.h"
#include "platform/window.h"
#include "scene/base_scene.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr uint32_t kFrameMs = 17;
// One round of the script: the characters sway for a second, the event picture fades in
// over a second, stands a second while it cross-fades to itself, and fades out over half a
// second (about 215 frames with the waits' rounding).
constexpr int kRoundFrames = 215;

const char* const kPictures[] = {"st00_000_0.png", "st01_000_0.png", "ev01_00_0.png", "ev01_00_0_l1.png",
                                 "ev01_00_0_l2.png", "bg02_park.png", "bg_black.jpg"};
const char* const kMeshes[] = {"st00_000_0.sldt", "st01_000_0.sldt", "ev01_00_0.sldt", "ev01_00_0_l1.sldt",
                               "ev01_00_0_l2.sldt"};

// ---- the game ----

std::string MakeGameFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = gamebench::MakeGameFolder(
      "pictures", {"eventProg.lua", "scriptSettings.lua", "eventMacro.evt", "st00_000_0.png", "st01_000_0.png",
                   "ev01_00_0.png", "ev01_00_0_l1.png", "ev01_00_0_l2.png", "bg02_park.png", "bg_black.jpg",
                   "st00_000_0.sldt", "st01_000_0.sldt", "ev01_00_0.sldt", "ev01_00_0_l1.sldt", "ev01_00_0_l2.sldt"});
  // Deformable pictures are off unless the start-up file asks for them.
  std::ofstream(dir / "globalData.lua", std::ios::app) << "g_Lua_UseSolid = 1\n";
  std::ofstream(dir / "0first.evt", std::ios::binary) << "*start\nScSetNextScene(\"SCENE_SANDBOX\")\nScWait(600000)\n";
  // Slots 0-2 are the event picture's parts; the characters stand in slots 3-6, drawn
  // whenever the event picture is not.
  std::ofstream(dir / "2dfirst.evt", std::ios::binary)
      << "*start\n"
         "ScInitSceneSolidChara(7)\n"
         "@[SimpleBG file=\"bg02_park.png\"]\n"
         "ScSetSolidChara(3, \"st00_000_0.sldt\", -480, 40, 0, 0)\n"
         "ScSetSolidChara(4, \"st01_000_0.sldt\", -160, 40, 0, 0)\n"
         "ScSetSolidChara(5, \"st00_000_0.sldt\", 160, 40, 0, 0)\n"
         "ScSetSolidChara(6, \"st01_000_0.sldt\", 480, 40, 0, 0)\n"
         "@[AutoShakeStart page=\"3\" power=\"10\" angle=\"0\" round_time=\"2600\"]\n"
         "@[AutoShakeStart page=\"4\" power=\"8\" angle=\"0\" round_time=\"3400\"]\n"
         "@[AutoShakeStart page=\"5\" power=\"10\" angle=\"0\" round_time=\"3000\"]\n"
         "@[AutoShakeStart page=\"6\" power=\"8\" angle=\"0\" round_time=\"2200\"]\n"
         "ScWait(17)\n"
         "*loop\n"
         "ScWait(1000)\n"
         "@[SimpleEvent file=\"ev01_00_0.sldt\" time=\"1000\"]\n"
         "@[AutoShakeEventLayerStart power=\"0,14,6\" angle=\"90,0,0\" round_time=\"1000,2800,1700\"]\n"
         "ScWait(1000)\n"
         "@[SimpleEvent file=\"ev01_00_0.sldt\" time=\"1000\"]\n"
         "ScWait(1000)\n"
         "@[SimpleDeleteEvent time=\"500\"]\n"
         "ScWait(600)\n"
         "ScEventJump(\"\", \"loop\")\n";
  return dir.string();
}

uint32_t g_clock = 1000;
std::string g_folder;

// What one frame of the engine drew: the pages of its layers, in drawing order.
struct PageDraw {
  std::string picture;  // the page's picture name (the bare texture)
  std::string mesh;     // the mesh's name, empty for the background quad
  int instance = 0;     // slot * 2 + mesh page: whose springs these are
  float x = 0, y = 0, scaleX = 1, scaleY = 1, halfSide = 0, width = 0, height = 0;
  float alpha = 1;
  uint8_t autoSway = 0;
  float swayPeriod = 0, swayAmplitude = 0, swayAngle = 0;
};
struct FrameDraws {
  std::vector<PageDraw> background;
  bool event = false;
  std::vector<PageDraw> characters;             // back page before front page, last slot first
  std::vector<PageDraw> eventBack, eventFront;  // the parts of each pass
  float eventTint = 1;
  int totalMs = 0;
};

PageDraw Page(LayerPage* p, SolidMeshPage* m, int instance) {
  PageDraw d;
  d.picture = p->name;
  if (m) {
    d.mesh = m->meshName;
    d.autoSway = m->autoSway;
    d.swayPeriod = m->swayPeriod;
    d.swayAmplitude = m->swayAmplitude;
    d.swayAngle = m->swayAngle;
  }
  d.instance = instance;
  d.x = p->x, d.y = p->y, d.scaleX = p->scaleX, d.scaleY = p->scaleY;
  d.width = p->width, d.height = p->height;
  d.halfSide = std::max(p->width, p->height) / 2.0f;
  d.alpha = p->Alpha() / 255.0f;
  return d;
}

// Reads what the scene's draw step drew this frame, by the same rules it draws by.
FrameDraws ReadFrame() {
  FrameDraws f;
  f.totalMs = g_TotalMs;
  C_BaseScene* s = g_CurrentScene;
  if (!s) return f;
  ScenePictureSet& pics = s->pictures;
  if (C_BaseCharaLayer* bg = pics.background) {
    for (LayerPage* p : {bg->Back(), bg->Front()})
      if (bg->shown && p->enabled && p->Alpha() && p->texture) f.background.push_back(Page(p, nullptr, -1));
  }
  C_SolidEventLayer* ev = pics.solidEvent;
  if (ev && ev->active) {
    f.event = true;
    bool backShown = false;
    for (int k = 0; k < kEventPartCount; ++k)
      if (ev->partShown[k] && ev->Part(k) && ev->Part(k)->IsBackPageShown()) backShown = true;
    for (int k = 0; k < kEventPartCount; ++k) {
      C_SolidCharaLayer* part = ev->Part(k);
      if (!ev->partShown[k] || !part || !part->shown) continue;
      if (backShown && part->BackMesh()->vertexBuffer) f.eventBack.push_back(Page(part->Back(), part->BackMesh(), k * 2 + 1));
      if (part->FrontMesh()->vertexBuffer) f.eventFront.push_back(Page(part->Front(), part->FrontMesh(), k * 2));
    }
    if (ev->Part(0)) f.eventTint = ev->Part(0)->Front()->Alpha() / 255.0f;
    return f;
  }
  for (auto it = pics.standList.rbegin(); it != pics.standList.rend(); ++it) {
    C_SolidCharaLayer* c = *it;
    if (!c->shown) continue;
    const int slot = pics.SlotOf(c);
    SolidMeshPage *fm = c->FrontMesh(), *bm = c->BackMesh();
    // The old picture under the new one while they cross-fade.
    if (bm->vertexBuffer && c->Back()->Alpha()) f.characters.push_back(Page(c->Back(), bm, slot * 2 + 1));
    if (fm->vertexBuffer && c->Front()->Alpha()) f.characters.push_back(Page(c->Front(), fm, slot * 2));
  }
  return f;
}

FrameDraws g_lastFrame;
uint64_t g_engineVertices = 0;  // mesh vertices the engine's draws held, all frames so far

int CountVertices(const FrameDraws& f, const std::map<std::string, int>& counts) {
  int n = 0;
  for (const auto* list : {&f.characters, &f.eventBack, &f.eventFront})
    for (const PageDraw& d : *list) {
      auto it = counts.find(d.mesh);
      if (it != counts.end()) n += it->second;
    }
  return n;
}

void EngineFrame() {
  win::SetActive(true);
  g_clock += kFrameMs;
  RunOneFrame();
  uint32_t px = 0;
  gpu::Rect one{0, 0, 1, 1};
  g_Device->ReadPixels(nullptr, &one, &px, 4);
  g_lastFrame = ReadFrame();
}

bool InAdventure() { return g_CurrentScene && g_CurrentScene->Kind() == kSceneSandBox; }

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
  // A whole round before anything is measured: the programs of every draw are built on
  // their first use, which takes the software GL a while.
  bool sawEvent = false, sawCharacters = false;
  for (int i = 0; i < kRoundFrames + 30; ++i) {
    EngineFrame();
    sawEvent = sawEvent || !g_lastFrame.eventFront.empty();
    sawCharacters = sawCharacters || g_lastFrame.characters.size() >= 4;
  }
  if (!sawCharacters) {
    *why = "the script's four stand characters were not drawn";
    return false;
  }
  if (!sawEvent) {
    *why = "the script's event picture was not drawn";
    return false;
  }
  return true;
}

bool GameReady(benchmark::State& state) { return gamebench::StartOnce(state, StartGame); }

// ---- the bare program ----

struct Bare {
  struct Vertex {
    float x, y, z, u, v;
  };
  struct Mesh {
    std::vector<float> rest, uvs, weights, rates;  // as the engine holds them after its load
    std::vector<uint16_t> indices;
    int vertexCount = 0;
    GLuint ibo = 0;
  };
  struct Springs {
    std::vector<float> displacement, velocity;
  };

  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, quadIbo = 0, fbo = 0, fboTexture = 0;
  GLint uXform = -1, uTint = -1;
  std::map<std::string, GLuint> textures;
  std::map<std::string, Mesh> meshes;
  std::map<int, Springs> springs;
  std::vector<Vertex> scratch;
  uint64_t vertices = 0;  // mesh vertices written, all frames so far

  static std::vector<char> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }

  bool LoadTexture(const std::string& name) {
    img::Image im;
    if (!baregl::LoadPicture(std::string(ORVANTA_DEMO_DIR) + "/" + name, im)) return false;
    textures[name] = baregl::Texture(im);
    return true;
  }

  // A mesh as the engine keeps it once loaded: weights times the softness, depths scaled
  // by it, return rates turned into the velocity kept each frame.
  bool LoadMesh(const std::string& name) {
    const std::vector<char> text = ReadAll(std::string(ORVANTA_DEMO_DIR) + "/" + name);
    SldtMesh s;
    if (text.empty() || ParseSldtText(text.data(), text.size(), true, &s) != SldtError::kOk) return false;
    Mesh m;
    m.vertexCount = s.vertexCount;
    m.rest = s.positions;
    for (int i = 0; i < s.vertexCount; ++i) m.rest[i * 3 + 2] *= s.shakeRate * 0.1f;
    m.uvs = s.uvs;
    m.weights.resize(s.vertexCount, 0.0f);
    m.rates.resize(s.vertexCount, 0.95f);
    for (int i = 0; i < s.vertexCount; ++i) {
      if (size_t(i) < s.weights.size()) m.weights[i] = s.weights[i] * s.shakeRate;
      if (size_t(i) < s.returnRates.size()) m.rates[i] = 0.85f - s.returnRates[i] * 0.1f;
    }
    m.indices.assign(s.indices.begin(), s.indices.end());
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 2), m.indices.data(), GL_STATIC_DRAW);
    meshes[name] = std::move(m);
    return true;
  }

  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    // xform: x and y scale, x and y offset, in centred screen pixels with y up.
    const char* vs =
        "#version 330 core\nin vec3 p; in vec2 t; uniform vec4 xform; out vec2 vt;\n"
        "void main(){ vt=t; gl_Position=vec4((p.x*xform.x+xform.z)/640.0, (p.y*xform.y+xform.w)/360.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 330 core\nin vec2 vt; uniform sampler2D s; uniform vec4 tint; out vec4 o;\n"
        "void main(){ o=texture(s, vt)*tint; }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "t"});
    uXform = glGetUniformLocation(program, "xform");
    uTint = glGetUniformLocation(program, "tint");
    for (const char* f : kPictures)
      if (!LoadTexture(f)) return false;
    for (const char* f : kMeshes)
      if (!LoadMesh(f)) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    const uint16_t quad[6] = {0, 1, 2, 3, 0, 2};
    glGenBuffers(1, &quadIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // The event picture's offscreen target.
    glGenTextures(1, &fboTexture);
    glBindTexture(GL_TEXTURE_2D, fboTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete && glGetError() == GL_NO_ERROR;
  }

  // The program, the streamed buffer and alpha blending, culling off: for the quads.
  void QuadStates() {
    glUseProgram(program);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
  }

  // A picture on a quad of its own size (the background, the offscreen target).
  void DrawQuad(GLuint texture, float x, float y, float w, float h, float alpha, bool flipV) {
    const float v0 = flipV ? 1.0f : 0.0f, v1 = 1.0f - v0;
    const Vertex q[4] = {{0.5f, -0.5f, 0, 1, v1}, {-0.5f, -0.5f, 0, 0, v1}, {-0.5f, 0.5f, 0, 0, v0}, {0.5f, 0.5f, 0, 1, v0}};
    glBufferData(GL_ARRAY_BUFFER, sizeof q, q, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glUniform4f(uXform, w, h, x, -y);
    glUniform4f(uTint, 1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  }

  // One page's mesh: its vertices swayed and sprung on the processor as the engine does,
  // streamed, drawn.
  void DrawMesh(const PageDraw& d, int totalMs, float alpha) {
    auto it = meshes.find(d.mesh);
    auto tex = textures.find(d.picture);
    if (it == meshes.end() || tex == textures.end()) return;
    const Mesh& m = it->second;
    Springs& s = springs[d.instance];
    s.displacement.resize(size_t(m.vertexCount) * 3, 0.0f);
    s.velocity.resize(size_t(m.vertexCount) * 3, 0.0f);
    float sway[2] = {0, 0};
    if (d.autoSway && d.swayPeriod != 0) {
      const float h = d.swayAmplitude * std::sin(float(totalMs) / d.swayPeriod) * 0.01f;
      sway[0] = h * std::cos(d.swayAngle), sway[1] = h * std::sin(d.swayAngle);
    }
    const float k = 0.03f;  // a 17 ms frame
    scratch.resize(size_t(m.vertexCount));
    for (int i = 0; i < m.vertexCount; ++i) {
      const float w = m.weights[i], softness = -w;
      float* disp = &s.displacement[size_t(i) * 3];
      float* vel = &s.velocity[size_t(i) * 3];
      Vertex& v = scratch[size_t(i)];
      v.u = m.uvs[size_t(i) * 2], v.v = m.uvs[size_t(i) * 2 + 1];
      if (softness <= 0) {
        v.x = m.rest[size_t(i) * 3], v.y = m.rest[size_t(i) * 3 + 1], v.z = m.rest[size_t(i) * 3 + 2];
        continue;
      }
      if (d.autoSway) disp[0] = w * sway[0], disp[1] = w * sway[1], disp[2] = 0;
      for (int c = 0; c < 3; ++c) {
        disp[c] = std::clamp(disp[c], -0.3f * softness, 0.3f * softness);
        vel[c] -= disp[c] * 3.3333333f * k;
        disp[c] += vel[c];
        vel[c] *= m.rates[i];
      }
      v.x = m.rest[size_t(i) * 3] + disp[0], v.y = m.rest[size_t(i) * 3 + 1] + disp[1];
      v.z = m.rest[size_t(i) * 3 + 2] + disp[2];
    }
    vertices += uint64_t(m.vertexCount);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * scratch.size()), scratch.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glUniform4f(uXform, d.halfSide * d.scaleX, d.halfSide * d.scaleY, d.x - 0.5f, 0.5f - d.y);
    glUniform4f(uTint, 1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, tex->second);
    glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_SHORT, nullptr);
  }

  // The parts of one pass into the offscreen target, then the target onto the screen.
  void DrawEventPass(const std::vector<PageDraw>& parts, int totalMs, float tint) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE);
    for (const PageDraw& d : parts) DrawMesh(d, totalMs, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawQuad(fboTexture, 0, 0, kWidth, kHeight, tint, false);
  }

  void Frame(const FrameDraws& f) {
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    QuadStates();
    for (const PageDraw& d : f.background) {
      auto tex = textures.find(d.picture);
      if (tex != textures.end()) DrawQuad(tex->second, d.x, d.y, d.width * d.scaleX, d.height * d.scaleY, d.alpha, false);
    }
    // Meshes show the side their files face to the viewer, as in the engine.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    if (f.event) {
      if (!f.eventBack.empty()) DrawEventPass(f.eventBack, f.totalMs, 1.0f);
      if (!f.eventFront.empty()) DrawEventPass(f.eventFront, f.totalMs, f.eventTint);
    } else {
      for (const PageDraw& d : f.characters) DrawMesh(d, f.totalMs, d.alpha);
    }
    glDisable(GL_CULL_FACE);
    baregl::PresentAndWait(window);
  }

  // Milliseconds a frame of the background alone, drawn straight onto the screen or
  // (throughTarget) into the offscreen target first and the target then onto the screen,
  // as the engine's frame puts its background through the shared 2D target.
  double BackgroundFrameMs(bool throughTarget, int frames) {
    using Clock = std::chrono::steady_clock;
    auto tex = textures.find("bg02_park.png");
    if (tex == textures.end() || frames <= 0) return 0;
    SDL_GL_MakeCurrent(window, ctx);
    QuadStates();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      if (throughTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      DrawQuad(tex->second, 0, 0, kWidth, kHeight, 1.0f, false);
      if (throughTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrawQuad(fboTexture, 0, 0, kWidth, kHeight, 1.0f, false);
      }
      baregl::PresentAndWait(window);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
  }

  void Close() {
    for (auto& [name, t] : textures) glDeleteTextures(1, &t);
    for (auto& [name, m] : meshes) glDeleteBuffers(1, &m.ibo);
    if (fboTexture) glDeleteTextures(1, &fboTexture);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (program) glDeleteProgram(program);
    for (GLuint b : {vbo, quadIbo})
      if (b) glDeleteBuffers(1, &b);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
  }
};

// A fixed frame for the bare program alone: the four characters swaying over the park.
FrameDraws FourCharacters(int frame) {
  FrameDraws f;
  f.totalMs = frame * int(kFrameMs);
  PageDraw bg;
  bg.picture = "bg02_park.png", bg.width = kWidth, bg.height = kHeight;
  f.background.push_back(bg);
  const float xs[4] = {480, 160, -160, -480};
  const float periods[4] = {2200, 3000, 3400, 2600};
  for (int i = 0; i < 4; ++i) {
    PageDraw d;
    d.picture = i % 2 ? "st00_000_0.png" : "st01_000_0.png";
    d.mesh = i % 2 ? "st00_000_0.sldt" : "st01_000_0.sldt";
    d.instance = (6 - i) * 2;
    d.x = xs[i], d.y = 40, d.width = 360, d.height = 640, d.halfSide = 320;
    d.autoSway = 1, d.swayPeriod = periods[i] * 0.15915495f, d.swayAmplitude = i % 2 ? 10 : 8;
    f.characters.push_back(d);
  }
  return f;
}

// ---- the measurements ----

void BM_EnginePicturesFrame(benchmark::State& state) {
  if (!GameReady(state)) return;
  for (auto _ : state) EngineFrame();
}
BENCHMARK(BM_EnginePicturesFrame)->Unit(benchmark::kMillisecond)->Iterations(kRoundFrames)->UseRealTime();

void BM_BareFourCharactersFrame(benchmark::State& state) {
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context, pictures or meshes");
    gl.Close();
    return;
  }
  int frame = 0;
  for (auto _ : state) gl.Frame(FourCharacters(frame++));
  gl.Close();
}
BENCHMARK(BM_BareFourCharactersFrame)->Unit(benchmark::kMillisecond)->Iterations(kRoundFrames)->UseRealTime();

bool g_sameWork = false;
std::string g_workText = "not run";

// Both side by side, one frame of each per iteration: the engine's frame, then the bare
// program drawing what the engine drew. The counters give each one's mean frame, their
// ratio (the goal: at most 1.3) and the share of frames with the event picture.
void BM_RatioEngineToBare(benchmark::State& state) {
  if (!GameReady(state)) return;
  Bare gl;
  if (!gl.Open()) {
    state.SkipWithError("no OpenGL context, pictures or meshes");
    gl.Close();
    return;
  }
  std::map<std::string, int> counts;
  for (const auto& [name, m] : gl.meshes) counts[name] = m.vertexCount;
  using Clock = std::chrono::steady_clock;
  double engineMs = 0, bareMs = 0;
  int frames = 0, eventFrames = 0;
  uint64_t engineVertices = 0;
  // Processor time of this thread alone (the rasteriser's threads left out).
  auto threadCpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
  };
  double engineCpu = 0, bareCpu = 0;
  for (auto _ : state) {
    const double c0 = threadCpuMs();
    const auto t0 = Clock::now();
    EngineFrame();
    const auto t1 = Clock::now();
    const double c1 = threadCpuMs();
    gl.Frame(g_lastFrame);
    const auto t2 = Clock::now();
    const double c2 = threadCpuMs();
    engineCpu += c1 - c0;
    bareCpu += c2 - c1;
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    bareMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    engineVertices += uint64_t(CountVertices(g_lastFrame, counts));
    ++frames;
    if (g_lastFrame.event) ++eventFrames;
  }
  // What the background's trip through the shared 2D target costs on this rasteriser
  // (the engine's background goes through it in one piece, so that it fades as one
  // picture; the bare program draws it straight): both ways in turns, the medians.
  std::vector<double> direct, through;
  for (int k = 0; k < 5; ++k) {
    direct.push_back(gl.BackgroundFrameMs(false, 20));
    through.push_back(gl.BackgroundFrameMs(true, 20));
  }
  std::sort(direct.begin(), direct.end());
  std::sort(through.begin(), through.end());
  gl.Close();
  // The same work: every mesh vertex the engine drew, the bare program swayed and drew,
  // and the frames covered both the characters and the event picture.
  g_sameWork = engineVertices == gl.vertices && eventFrames > 0 && eventFrames < frames;
  g_workText = std::to_string(engineVertices) + "/" + std::to_string(gl.vertices) + " vertices, " +
               std::to_string(eventFrames) + " of " + std::to_string(frames) + " frames with the event";
  if (frames == 0 || bareMs <= 0) return;
  state.counters["engine_ms"] = engineMs / frames;
  state.counters["bare_ms"] = bareMs / frames;
  state.counters["ratio"] = engineMs / bareMs;
  state.counters["event_share"] = double(eventFrames) / frames;
  state.counters["target_trip_ms"] = through[2] - direct[2];
  state.counters["engine_thread_cpu_ms"] = engineCpu / frames;
  state.counters["bare_thread_cpu_ms"] = bareCpu / frames;
}
BENCHMARK(BM_RatioEngineToBare)->Unit(benchmark::kMillisecond)->Iterations(2 * kRoundFrames)->UseRealTime();

constexpr const char* kGoalName = "pictures frame vs bare";

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);  // the scene plays no sound; no device is needed
  const goal::Results r = goal::Run(argc, argv);
  const double ratio = goal::CounterOf(r, "BM_RatioEngineToBare", "ratio");
  if (ratio <= 0) {
    goal::Line(kGoalName, "not measured", "<= 1.3 x", false);
  } else {
    goal::Line(kGoalName, goal::Figure(ratio, "x"), "<= 1.3 x", ratio <= 1.3);
    if (ratio > 1.3) {
      const double engine = goal::CounterOf(r, "BM_RatioEngineToBare", "engine_ms");
      const double bare = goal::CounterOf(r, "BM_RatioEngineToBare", "bare_ms");
      const double trip = goal::CounterOf(r, "BM_RatioEngineToBare", "target_trip_ms");
      char why[700];
      std::snprintf(why, sizeof why,
                    "the engine's frame is %.1f ms over the bare one's %.1f; the background's trip through the shared "
                    "2D target (drawn into it, then the target onto the screen, so that it fades as one picture; that "
                    "draw filters it by half a texel, so a straight draw would change its pixels; the bare program "
                    "draws it straight) measures %.1f ms a frame on this rasteriser, without it %.2f x; the engine's "
                    "own thread spends %.2f ms of processor time a frame, the bare program's %.2f, the rest is the "
                    "rasteriser's",
                    engine - bare, bare, trip, bare > 0 ? (engine - trip) / bare : 0.0,
                    goal::CounterOf(r, "BM_RatioEngineToBare", "engine_thread_cpu_ms"),
                    goal::CounterOf(r, "BM_RatioEngineToBare", "bare_thread_cpu_ms"));
      goal::Why(kGoalName, why);
    }
  }
  goal::Line("pictures work, engine/bare", g_workText, "equal vertices, both kinds of frame", g_sameWork);
  gamebench::EndAndRemove(g_folder);
  return 0;
}
