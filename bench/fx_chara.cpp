// The battle's mesh effects at their worst: all 128 effect objects in use, loaded from the
// demo's eight EffectInit files in turn, half of them riding on a unit, every one
// spinning, growing and changing colour. One update of all of them must stay under 1 ms
// of the frame. Beside it the same arithmetic written plainly over an array of structs
// (no objects, no virtual calls), measured in the same run: the effects' own step should
// cost little more than the work it has to do.
//
// Their fixed-function draw through the device (each effect posed by its controller and
// drawn with its blending) is compared with the same meshes drawn by a bare OpenGL
// program written here (its own window and context, each mesh in a buffer of its own,
// the same poses, blend states and texture): frames of both alternate, and the device
// must stay within 1.3 times bare GL.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bare_gl.h"
#include "chara3d/fx_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "device_window.h"
#include "gfx2d/texture_fact.h"
#include "goal_report.h"
#include "platform/gpu/null_device.h"
#include "temp_game_folder.h"

namespace {

constexpr int kEffects = 128;
const char* const kFiles[] = {"EffectInit_0001.lua",      "EffectInit_0002.lua",      "EffectInit_0003.lua",
                              "EffectInit_Wind.lua",      "EffectInit_GrvHi_Ora.lua", "EffectInit_GrvHi_Spe.lua",
                              "EffectInit_zako0_at1.lua", "EffectInit_StatusUp.lua"};

// A game folder with the demo's effects, a null device and the caches.
class Folder {
 public:
  Folder() {
    for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_DEMO_DIR)) {
      const std::string n = entry.path().filename().string();
      if (n.rfind("EffectInit_", 0) == 0 || n.rfind("fx_", 0) == 0 || n == "weaponLine.bmp")
        benchfolder::TempGameFolder::CopyDemoFile(n);
    }
    g_FrameMs = 17;
    g_FrameFactor = g_FrameFactorCopy = 1.0f;
  }

 private:
  benchfolder::TempGameFolder folder_;
  benchfolder::ModelCaches caches_;
};

Folder& SharedFolder() {
  static Folder f;
  return f;
}

// The units half the effects ride on, walking and turning so the followers move too.
struct Riders {
  std::vector<std::unique_ptr<C_BaseChara>> units;
  Riders() {
    for (int i = 0; i < kEffects / 2; ++i) {
      auto u = std::make_unique<C_BaseChara>();
      u->position = {float(i % 8), 0, float(i / 8)};
      units.push_back(std::move(u));
    }
  }
  void Step() {
    for (auto& u : units) {
      u->position.x += 0.01f;
      u->rotation.y += 0.02f;
    }
  }
};

struct Effects {
  Riders riders;
  std::vector<std::unique_ptr<C_FXChara>> fx;
  Effects() {
    SharedFolder();
    for (int i = 0; i < kEffects; ++i) {
      auto e = std::make_unique<C_FXChara>();
      e->Load(kFiles[i % 8]);
      e->lifeTime = -1;  // kept alive: every timed step does the work of all 128
      e->colourMoving = 1;
      e->colourMove[0] = -0.001f;
      e->moveScale = {0.0001f, 0.0001f, 0.0001f};
      if (i % 2) e->SetTarget(riders.units[i / 2].get());
      fx.push_back(std::move(e));
    }
  }
  void Step() {
    riders.Step();
    const PadInput none{};
    for (auto& e : fx) e->Update(none);
  }
};

// The same step written plainly: spin, growth, the clamped colour and its packing, the
// ride on the unit, the turn about up, the move and the world matrix.
struct Plain {
  struct Item {
    m3d::Vec3 position, rotation, rotationSpeed, scale{1, 1, 1}, moveScale;
    float rgba[4] = {1, 1, 1, 1}, move[4] = {};
    uint32_t colour = 0;
    float speed = 0, verticalSpeed = 0, animTime = 0;
    m3d::Mat4 rotationMatrix, world;
    const C_BaseChara* target = nullptr;
  };
  Riders riders;
  std::vector<Item> items;
  Plain() {
    Effects loaded;  // the same starting values as the objects
    for (int i = 0; i < kEffects; ++i) {
      const C_FXChara& e = *loaded.fx[i];
      Item it;
      it.rotationSpeed = e.rotationSpeed;
      it.scale = e.scale;
      it.moveScale = e.moveScale;
      it.rgba[0] = e.red, it.rgba[1] = e.green, it.rgba[2] = e.blue, it.rgba[3] = e.alpha;
      for (int k = 0; k < 4; ++k) it.move[k] = e.colourMove[k];
      if (i % 2) it.target = riders.units[i / 2].get();
      items.push_back(it);
    }
  }
  void Step() {
    riders.Step();
    const float u = g_FrameFactorCopy;
    for (Item& it : items) {
      it.rotation += it.rotationSpeed * u;
      it.scale += it.moveScale * u;
      for (int k = 0; k < 4; ++k) it.rgba[k] = std::clamp(it.rgba[k] + it.move[k] * u, 0.0f, 1.0f);
      it.colour = uint32_t(it.rgba[3] * 255) << 24 | uint32_t(it.rgba[0] * 255) << 16 |
                  uint32_t(it.rgba[1] * 255) << 8 | uint32_t(it.rgba[2] * 255);
      if (it.target) {
        it.position = it.target->position;
        it.rotation.y = it.target->rotation.y;
      }
      const m3d::Vec3 axis{it.rotationMatrix.m[1][0], it.rotationMatrix.m[1][1], it.rotationMatrix.m[1][2]};
      it.rotationMatrix = m3d::RotationAxis(m3d::Normalize(axis), it.rotation.y);
      it.position += m3d::TransformNormal({0, it.verticalSpeed * g_FrameFactor, it.speed * g_FrameFactor},
                                          it.rotationMatrix);
      it.world = m3d::Scaling(it.scale) * m3d::RotationY(it.rotation.y + m3d::kPi) * m3d::Translation(it.position);
      it.animTime += u * 0.000125f;
    }
  }
};

void BM_FxCharaUpdate(benchmark::State& state) {
  Effects effects;
  int inUse = 0;
  for (auto& e : effects.fx) inUse += e->InUse();
  for (auto _ : state) {
    effects.Step();
    benchmark::ClobberMemory();
  }
  state.counters["in_use"] = inUse;
}
BENCHMARK(BM_FxCharaUpdate)->Unit(benchmark::kMicrosecond);

void BM_FxPlainUpdate(benchmark::State& state) {
  Plain plain;
  for (auto _ : state) {
    plain.Step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FxPlainUpdate)->Unit(benchmark::kMicrosecond);

const bool kGoals[] = {
    goal::AtMost("mesh effects: update of 128 effect objects in use", {"BM_FxCharaUpdate", "", 1e3, "ms"}, 1.0),
    goal::AtMost("mesh effects: the same step written plainly (baseline)", {"BM_FxPlainUpdate", "", 1e3, "ms"}, 1.0),
    goal::RatioAtMost("mesh effects: objects over the plain step", {"BM_FxCharaUpdate"}, {"BM_FxPlainUpdate"}, 1.5),
};

// ---- the draw compared with bare OpenGL

constexpr int kWidth = 1280, kHeight = 720;

m3d::Mat4 View() { return m3d::LookAtLH({0, 9, -16}, {0, 0, 2}, {0, 1, 0}); }
m3d::Mat4 Projection() { return m3d::PerspectiveFovLH(m3d::kPi / 4, float(kWidth) / kHeight, 0.1f, 100); }

// The texture and model caches on the given device (the meshes live on the device that
// loaded them) in place of the folder's, which come back on the null device at the end.
struct CachesOn {
  gpu::Device* saved = g_Device;
  std::unique_ptr<benchfolder::ModelCaches> caches;
  explicit CachesOn(gpu::Device* d) {
    delete g_AnimeCharaFactory;
    delete g_TextureFact;
    g_Device = d;
    caches = std::make_unique<benchfolder::ModelCaches>();
  }
  ~CachesOn() {
    caches.reset();
    g_Device = saved;
    g_TextureFact = new C_TextureFact();
    g_TextureFact->Init();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
};

// 128 effects on a 16 x 8 grid in front of the camera, each a step into its life.
std::vector<std::unique_ptr<C_FXChara>> GridOfEffects() {
  std::vector<std::unique_ptr<C_FXChara>> fx;
  for (int i = 0; i < kEffects; ++i) {
    auto e = std::make_unique<C_FXChara>();
    e->Load(kFiles[i % 8]);
    e->lifeTime = -1;
    e->position = {-12 + 1.6f * (i % 16), 0, -2 + 1.6f * (i / 16)};
    e->Update(PadInput{});
    fx.push_back(std::move(e));
  }
  return fx;
}

void DeviceFrame(gpu::Device* dev, const std::vector<std::unique_ptr<C_FXChara>>& fx) {
  dev->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF404850, 1, 0);
  dev->BeginScene();
  // The off-screen test of Draw (1) projects through the battle's camera matrices.
  g_ViewMatrix = View();
  g_ProjMatrix = Projection();
  dev->SetTransform(gpu::TransformKind::View, ToGpuMatrix(View()));
  dev->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(Projection()));
  // The battle's effect pass: wrapped texture addressing, blending on, no fog or lighting.
  dev->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Wrap);
  dev->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Wrap);
  dev->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  dev->SetRenderState(gpu::RenderState::FogEnable, false);
  dev->SetRenderState(gpu::RenderState::Lighting, false);
  for (const auto& e : fx) e->Draw(1);
  dev->SetRenderState(gpu::RenderState::ZWriteEnable, true);
  dev->EndScene();
  dev->Present();
  uint32_t px;
  gpu::Rect r{0, 0, 1, 1};
  dev->ReadPixels(nullptr, &r, &px, 4);
  benchmark::DoNotOptimize(px);
}

// The same meshes in bare OpenGL: each mesh container's vertices (position, colour,
// texture coordinates) and indices in buffers of their own, drawn with the frame's pose.
struct BareSide {
  struct Part {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    bool textured = false;
    const HierarchyFrame* frame = nullptr;
  };
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, white = 0, trail = 0;
  GLint mvpAt = -1;
  std::map<const HierarchyFrame*, std::vector<Part>> models;  // by frame root

  bool Open() {
    if (!baregl::OpenWindow(kWidth, kHeight, SDL_WINDOW_HIDDEN, &window, &ctx)) return false;
    program = baregl::ColourTexProgram();
    mvpAt = glGetUniformLocation(program, "vp");
    const uint32_t one = 0xFFFFFFFF;
    white = baregl::Texture(1, 1, &one);
    img::Image im;
    if (baregl::LoadPicture("weaponLine.bmp", im)) trail = baregl::Texture(im);
    glBindTexture(GL_TEXTURE_2D, trail);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the device culls counter-clockwise faces, as Direct3D does
    glEnable(GL_BLEND);
    return true;
  }

  void AddModel(HierarchyFrame* root) {
    if (!root || models.count(root)) return;
    SDL_GL_MakeCurrent(window, ctx);  // the buffers belong to this side's context
    std::vector<Part>& parts = models[root];
    std::vector<HierarchyFrame*> stack{root};
    while (!stack.empty()) {
      HierarchyFrame* f = stack.back();
      stack.pop_back();
      if (f->sibling) stack.push_back(static_cast<HierarchyFrame*>(f->sibling));
      if (f->firstChild) stack.push_back(static_cast<HierarchyFrame*>(f->firstChild));
      for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
           c = static_cast<HierarchyMeshContainer*>(c->next))
        if (c->mesh) parts.push_back(MakePart(f, c));
    }
  }

  Part MakePart(const HierarchyFrame* f, HierarchyMeshContainer* c) {
    mesh::Mesh* m = c->mesh;
    const mesh::VertexLayout l = mesh::LayoutOf(m->GetFvf());
    using V = gpu::ColorTexVertex;
    std::vector<V> verts(m->GetNumVertices());
    uint8_t* vb = nullptr;
    m->LockVertexBuffer(gpu::LockFlags::ReadOnly, reinterpret_cast<void**>(&vb));
    for (uint32_t i = 0; i < verts.size(); ++i) {
      const uint8_t* d = vb + size_t(i) * l.stride;
      V v{0, 0, 0, 0xFFFFFFFF, 0, 0};
      std::memcpy(&v.x, d + l.position, 12);
      if (l.diffuse >= 0) std::memcpy(&v.diffuse, d + l.diffuse, 4);
      if (l.tex0 >= 0) std::memcpy(&v.u, d + l.tex0, 8);
      verts[i] = v;
    }
    m->UnlockVertexBuffer();
    void* ib = nullptr;
    m->LockIndexBuffer(gpu::LockFlags::ReadOnly, &ib);
    Part p;
    p.frame = f;
    p.count = static_cast<GLsizei>(m->GetNumFaces() * 3);
    p.indexType = m->Uses32BitIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    p.textured = !c->textures.empty() && c->textures[0];
    glGenVertexArrays(1, &p.vao);
    glBindVertexArray(p.vao);
    glGenBuffers(1, &p.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &p.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, p.count * (m->Uses32BitIndices() ? 4 : 2), ib, GL_STATIC_DRAW);
    m->UnlockIndexBuffer();
    baregl::ColourTexAttributes();
    return p;
  }

  void Frame(const std::vector<std::unique_ptr<C_FXChara>>& fx) {
    SDL_GL_MakeCurrent(window, ctx);
    glDepthMask(GL_TRUE);
    glClearColor(0.25f, 0.28f, 0.31f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const m3d::Mat4 vp = View() * Projection();
    for (const auto& e : fx) {
      auto it = models.find(e->anime.frameRoot);
      if (it == models.end()) continue;
      // The same pose the device's draw makes.
      if (e->anime.controller) e->anime.controller->AdvanceTime(0);
      MY_HIERARCHY::UpdateFrameMatrices(e->anime.frameRoot, &e->world);
      const uint32_t c = e->colour;
      glBlendColor((c >> 16 & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f);
      switch (e->alphaType) {
        case kFxAlphaAdditive:
          glDepthMask(GL_FALSE);
          glBlendEquation(GL_FUNC_ADD);
          glBlendFunc(GL_CONSTANT_COLOR, GL_ONE);
          break;
        case kFxAlphaSubtractive:
          glDepthMask(GL_FALSE);
          glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
          break;
        default:
          glDepthMask(GL_TRUE);
          glBlendEquation(GL_FUNC_ADD);
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          break;
      }
      for (const Part& p : it->second) {
        gpu::Matrix mvp = ToGpuMatrix(p.frame->combined * vp);
        // The engine's projection gives depth 0..1; GL's clip space wants -1..1.
        for (int r = 0; r < 4; ++r) mvp(r, 2) = 2 * mvp(r, 2) - mvp(r, 3);
        glUniformMatrix4fv(mvpAt, 1, GL_FALSE, mvp.m);
        glBindTexture(GL_TEXTURE_2D, p.textured && trail ? trail : white);
        glBindVertexArray(p.vao);
        glDrawElements(GL_TRIANGLES, p.count, p.indexType, nullptr);
      }
    }
    glBlendEquation(GL_FUNC_ADD);
    baregl::PresentAndWait(window);
  }

  ~BareSide() {
    if (!ctx) return;
    SDL_GL_MakeCurrent(window, ctx);
    for (auto& [root, parts] : models)
      for (Part& p : parts) {
        glDeleteBuffers(1, &p.vbo);
        glDeleteBuffers(1, &p.ibo);
        glDeleteVertexArrays(1, &p.vao);
      }
    glDeleteTextures(1, &white);
    if (trail) glDeleteTextures(1, &trail);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
  }
};

// Device and bare frames in turn, so both see the same machine.
void CompareDrawWithBareGl() {
  SharedFolder();
  benchgl::DeviceWindow device;
  BareSide bare;
  if (!device.dev || !bare.Open()) {
    goal::Line("mesh effects draw vs bare GL", "not run (no OpenGL)", "<= 1.30x", false);
    return;
  }
  {
    CachesOn caches(device.dev);
    std::vector<std::unique_ptr<C_FXChara>> fx = GridOfEffects();
    int drawn = 0;
    for (const auto& e : fx) {
      bare.AddModel(e->anime.frameRoot);
      drawn += e->anime.frameRoot != nullptr;
    }
    constexpr int kRounds = 31;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    DeviceFrame(device.dev, fx);  // programs built, caches warm
    bare.Frame(fx);
    std::vector<double> dev, base;
    for (int r = 0; r < kRounds; ++r) {
      const auto t0 = Clock::now();
      DeviceFrame(device.dev, fx);
      const auto t1 = Clock::now();
      bare.Frame(fx);
      const auto t2 = Clock::now();
      dev.push_back(ms(t1 - t0));
      base.push_back(ms(t2 - t1));
    }
    const double dm = goal::Median(dev), bm = goal::Median(base), ratio = dm / bm;
    std::printf("mesh effects draw, %d effects a frame, median of %d: device %.2f ms, bare GL %.2f ms\n", drawn,
                kRounds, dm, bm);
    goal::Line("mesh effects draw vs bare GL", goal::Figure(ratio, "x"), "<= 1.30x", ratio <= 1.3);
    fx.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  goal::RunAndReport(argc, argv);
  CompareDrawWithBareGl();
  return 0;
}

