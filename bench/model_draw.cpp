// Skinned models through the model cache against bare programs doing the same work:
//  - 62 walking copies of a model a frame (each copy's controller advanced, the shared
//    tree posed by the walkers, drawn through the light effect and through the fixed-
//    function device) against a bare OpenGL program skinning the same mesh in its shader
//    with the same palettes, one pass; both in turns in one run, medians;
//  - the frame update with two blended tracks of one model;
//  - a model's load through the cache against Assimp's own import of the same file in
//    this process. Our import runs in a child process (a damaged file must cost the game
//    a model, not the game), so the load's split is measured beside it.
// The models are Debian's assimp-testmodels, read where they are installed.
#include <SDL2/SDL.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bare_gl.h"
#include "chara3d/anime_chara_factory.h"
#include "chara3d/my_hierarchy.h"
#include "core/render_device.h"
#include "device_window.h"
#include "goal_report.h"
#include "platform/effect/effect_parser.h"
#include "platform/gpu/gl_device.h"
#include "platform/image/png_write.h"
#include "platform/mesh/x_import_child.h"
#include "platform/mesh/x_file_check.h"
#include "platform/mesh/x_scene.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
template <typename... Args>
std::string Fmt(const char* f, Args... args) {
  char buf[640];
  std::snprintf(buf, sizeof buf, f, double(args)...);
  return buf;
}

const char* const kModelDir = "/usr/share/assimp/models/X";
constexpr int kCopies = 62;
constexpr int kPoseFrames = 16;  // the walk repeats after these frames on both sides
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kRounds = 21;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The skinned container of a model's tree (the test models have one).
HierarchyMeshContainer* SkinnedContainer(HierarchyFrame* f) {
  if (!f) return nullptr;
  for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
       c = static_cast<HierarchyMeshContainer*>(c->next))
    if (c->skinInfo && c->mesh) return c;
  if (auto* c = SkinnedContainer(static_cast<HierarchyFrame*>(f->sibling))) return c;
  return SkinnedContainer(static_cast<HierarchyFrame*>(f->firstChild));
}

// The scene both sides draw: the copies on a grid facing a camera that sees them all.
struct Stage {
  m3d::Mat4 view, proj;
  std::vector<m3d::Mat4> worlds;
  void Place(float radius) {
    const float step = 2.2f * radius;
    const int cols = 8;
    worlds.clear();
    for (int i = 0; i < kCopies; ++i) {
      const float x = (float(i % cols) - (cols - 1) / 2.0f) * step, z = float(i / cols) * step;
      worlds.push_back(m3d::RotationY(0.3f * float(i)) * m3d::Translation(x, 0, z));
    }
    const float depth = float((kCopies - 1) / cols) * step;
    view = m3d::LookAtLH({0, 2.5f * radius * 2, -cols * step * 0.7f}, {0, 0, depth * 0.4f}, {0, 1, 0});
    proj = m3d::PerspectiveFovLH(0.9f, 1280.0f / 720, 0.1f * radius, 40 * cols * step);
  }
};
const gpu::Vec3 kLightDir{0.4f, 0.8f, -0.45f};

// One model in the cache with a controller for each copy, each copy a phase of its first set.
struct Walkers {
  std::string name;
  HierarchyFrame* root = nullptr;
  HierarchyMeshContainer* skin = nullptr;
  std::vector<mesh::AnimationController*> controllers;
  Stage stage;
  bool Load(const char* file) {
    name = file;
    for (int i = 0; i < kCopies; ++i) {
      AnimeState st;
      int32_t frames = 0, sets = 0;
      const std::vector<mesh::AnimationSet*>* table = nullptr;
      if (gpu::Failed(g_AnimeCharaFactory->LoadAnimeModel(file, &frames, &sets, &st, &table)) || !st.controller)
        return false;
      root = st.frameRoot;
      // The test models' sets have none of the units' names, so the cache left track 0
      // empty: the walk is their first set.
      st.controller->SetTrackAnimationSet(0, st.controller->GetAnimationSet(0));
      controllers.push_back(st.controller);
      if (i == 0) stage.Place(st.sphereRadius > 0 ? st.sphereRadius : 1);
    }
    skin = SkinnedContainer(root);
    return skin != nullptr;
  }
  // Back to the walk's first frame, so frame k of every cycle is the same pose.
  void Rewind() {
    for (int i = 0; i < kCopies; ++i) {
      controllers[i]->SetTrackPosition(0, 0.05 * i);
      controllers[i]->AdvanceTime(0);
    }
  }
  // The walkers' per-frame work for copy i: its clock, then the shared tree posed.
  void Update(int i) {
    controllers[i]->AdvanceTime(kFrameSeconds);
    MY_HIERARCHY::UpdateFrameMatrices(root, &stage.worlds[i]);
  }
  void Release() {
    for (auto* c : controllers) delete c;
    for (size_t i = 0; i < controllers.size(); ++i) g_AnimeCharaFactory->ReleaseAnimeModel(name.c_str());
    controllers.clear();
  }
};

// The palettes of every pose of the cycle, copy and bone combination: what the bare
// program uploads (offset x pose, as the walkers hand them to the device).
std::vector<float> RecordPalettes(Walkers& w) {
  std::vector<float> out;
  w.Rewind();
  for (int k = 0; k < kPoseFrames; ++k)
    for (int i = 0; i < kCopies; ++i) {
      w.Update(i);
      for (const mesh::BoneCombination& bc : w.skin->boneCombinations)
        for (uint32_t slot = 0; slot < mesh::kPaletteSize; ++slot) {
          m3d::Mat4 m;
          if (slot < bc.boneIds.size()) {
            const uint32_t b = bc.boneIds[slot];
            m = w.skin->boneOffsets[b] * *w.skin->boneMatrices[b];
          }
          out.insert(out.end(), &m.m[0][0], &m.m[0][0] + 16);
        }
    }
  return out;
}

// The device's side: the light effect, or the fixed-function pipeline with one light.
struct DeviceSide {
  gpu::Device* dev = nullptr;
  fx::Effect* light = nullptr;
  bool Open(gpu::Device* d) {
    dev = d;
    const std::string text = ReadAll(std::string(ORVANTA_DEMO_DIR) + "/baseLightShader.fx");
    std::string message;
    if (gpu::Failed(fx::Effect::Create(dev, text.data(), text.size(), &light, &message))) {
      std::printf("light effect: %s\n", message.c_str());
      return false;
    }
    return true;
  }
  double submitMs = 0;
  void Frame(Walkers& w, int k, bool effect, const std::string& shot = "") {
    const auto start = Clock::now();
    if (k % kPoseFrames == 0) w.Rewind();
    dev->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF203040, 1, 0);
    dev->BeginScene();
    dev->SetRenderState(gpu::RenderState::ZEnable, true);
    dev->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    dev->SetRenderState(gpu::RenderState::FogEnable, false);
    dev->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
    dev->SetTransform(gpu::TransformKind::View, ToGpuMatrix(w.stage.view));
    dev->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(w.stage.proj));
    dev->SetTexture(0, nullptr);
    uint32_t passes = 0;
    if (effect) {
      light->SetMatrix("matCamView", ToGpuMatrix(w.stage.view));
      light->SetMatrix("matCamProj", ToGpuMatrix(w.stage.proj));
      light->SetVector("vecLightDir", gpu::Color4{kLightDir.x, kLightDir.y, kLightDir.z, 0});
      light->SetVector("colorAmbient", gpu::Color4{0.3f, 0.3f, 0.3f, 0});
      light->SetBool("bFogEnable", false);
      light->SetBool("bAlphaTestEnable", false);
      light->Begin(&passes, 0);
    } else {
      dev->SetRenderState(gpu::RenderState::Lighting, true);
      gpu::Light l;
      l.direction = {-kLightDir.x, -kLightDir.y, -kLightDir.z};
      dev->SetLight(0, l);
      dev->LightEnable(0, true);
    }
    for (int i = 0; i < kCopies; ++i) {
      w.Update(i);
      if (effect) MY_HIERARCHY::DrawFrameEffect(dev, w.root, light);
      else MY_HIERARCHY::DrawFrameFixed(dev, w.root, true);
    }
    if (effect) light->End();
    dev->EndScene();
    submitMs = Ms(start, Clock::now());
    if (!shot.empty()) {
      std::vector<uint32_t> px(1280 * 720);
      gpu::Rect all{0, 0, 1280, 720};
      dev->ReadPixels(nullptr, &all, px.data(), 1280 * 4);
      img::WritePng(shot, px.data(), 1280, 720, 1280);
    }
    dev->Present();
    uint32_t px;
    gpu::Rect r{0, 0, 1, 1};
    dev->ReadPixels(nullptr, &r, &px, 4);  // waits for the frame to finish
  }
  ~DeviceSide() {
    if (light) light->Release();
  }
};

// The bare program: the container's vertices and indices as they are, skinned in one
// shader pass with the palettes recorded from the same poses.
struct BareSide {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, white = 0;
  GLint palette = -1, blendNum = -1, diffuse = -1;
  bool index32 = false;
  uint64_t draws = 0, triangles = 0;
  struct Draw {
    uint32_t combination, faceStart, faceCount;
  };
  std::vector<Draw> drawList;
  std::vector<float> palettes;
  std::vector<gpu::Color4> diffuses;  // one a combination
  int influences = 1;
  size_t combos = 0;

  double submitMs = 0;
  // Set: the light effect's own programs (its skinned pass) in place of the bare shaders,
  // their parameters set by hand, so a difference between the two bare programs is the
  // shaders' and one between this and the device is the device's.
  const fx::EffectDesc* effectPrograms = nullptr;
  bool Open(const fx::EffectDesc* withEffectPrograms) {
    effectPrograms = withEffectPrograms;
    return baregl::OpenWindow(1280, 720, SDL_WINDOW_HIDDEN, &window, &ctx);
  }
  bool Load(Walkers& w) {
    SDL_GL_MakeCurrent(window, ctx);
    const char* bareVs =
        "#version 330 core\n"
        "in vec3 p; in vec4 bw; in vec4 bi; in vec3 n; in vec4 col; in vec2 t;\n"
        "uniform mat4 pal[48]; uniform int blendNum; uniform mat4 view, proj; uniform vec3 toLight;\n"
        "uniform vec4 diffuse;\n"
        "out vec4 c; out vec2 uv;\n"
        "void main() {\n"
        "  vec4 pos = vec4(0.0); vec3 nor = vec3(0.0); float rest = 1.0;\n"
        "  for (int i = 0; i < 4; ++i) {\n"
        "    if (i >= blendNum) break;\n"
        "    float w = (i == blendNum - 1) ? rest : bw[i]; rest -= w;\n"
        "    int m = clamp(int(bi[i] + 0.5), 0, 47);\n"
        "    pos += w * (pal[m] * vec4(p, 1.0)); nor += w * mat3(pal[m]) * n;\n"
        "  }\n"
        "  float lambert = max(dot(normalize(nor), toLight), 0.0);\n"
        "  c = clamp(vec4(vec3(0.3) + vec3(lambert), 1.0) * diffuse * col, 0.0, 1.0);\n"
        "  uv = t;\n"
        "  gl_Position = proj * (view * pos);\n"
        "}\n";
    const char* bareFs =
        "#version 330 core\n"
        "in vec4 c; in vec2 uv; uniform sampler2D s; out vec4 o;\n"
        "void main() { o = texture(s, uv) * c; }\n";
    m3d::Mat4 proj = w.stage.proj;  // depth 0..1 to OpenGL's -1..1
    for (int c = 0; c < 4; ++c) proj.m[c][2] = 2 * proj.m[c][2] - proj.m[c][3];
    if (effectPrograms) {
      // The sources as the effect puts them together: the device's attributes, the
      // parameters, the common block, then the pass's programs.
      std::string common, vs, fs;
      for (const fx::CodeBlock& c : effectPrograms->code) {
        if (c.kind == fx::CodeBlock::Common) common += c.code;
        if (c.kind == fx::CodeBlock::Vertex && c.name == "VS_Lit") vs = c.code;
        if (c.kind == fx::CodeBlock::Fragment && c.name == "PS_Textured") fs = c.code;
      }
      const std::string decl = fx::UniformDeclarations(*effectPrograms);
      vs = "#version 330 core\n#define VERTEX_STAGE 1\n"
           "in vec4 in_Position;\nin vec4 in_BlendWeights;\nin vec4 in_BlendIndices;\nin vec3 in_Normal;\n"
           "in vec4 in_Color;\nin vec4 in_Specular;\nin vec2 in_TexCoord0;\nin vec2 in_TexCoord1;\n" +
           decl + common + vs;
      fs = "#version 330 core\n#define FRAGMENT_STAGE 1\nout vec4 o_Color;\n" + decl + common + fs;
      program = baregl::LinkProgram(vs.c_str(), fs.c_str(),
                                    {"in_Position", "in_BlendWeights", "in_BlendIndices", "in_Normal", "in_Color",
                                     "in_TexCoord0"});
      glUseProgram(program);
      palette = glGetUniformLocation(program, "matW");
      blendNum = glGetUniformLocation(program, "blendNum");
      diffuse = glGetUniformLocation(program, "Diffuse");
      glUniformMatrix4fv(glGetUniformLocation(program, "matCamView"), 1, GL_FALSE, &w.stage.view.m[0][0]);
      glUniformMatrix4fv(glGetUniformLocation(program, "matCamProj"), 1, GL_FALSE, &proj.m[0][0]);
      glUniform4f(glGetUniformLocation(program, "vecLightDir"), kLightDir.x, kLightDir.y, kLightDir.z, 0);
      glUniform4f(glGetUniformLocation(program, "colorLight"), 1, 1, 1, 1);
      glUniform4f(glGetUniformLocation(program, "colorAmbient"), 0.3f, 0.3f, 0.3f, 0);
      glUniform4f(glGetUniformLocation(program, "vecFog"), 1, 0, 1, 0);
      glUniform1i(glGetUniformLocation(program, "bAlphaTestEnable"), 0);
      glUniform1i(glGetUniformLocation(program, "bFogEnable"), 0);
      glUniform1i(glGetUniformLocation(program, "iAlphaRef"), 250);
      glUniform1i(glGetUniformLocation(program, "DecalTexture"), 0);
    } else {
      program = baregl::LinkProgram(bareVs, bareFs, {"p", "bw", "bi", "n", "col", "t"});
      glUseProgram(program);
      palette = glGetUniformLocation(program, "pal");
      blendNum = glGetUniformLocation(program, "blendNum");
      diffuse = glGetUniformLocation(program, "diffuse");
      glUniformMatrix4fv(glGetUniformLocation(program, "view"), 1, GL_FALSE, &w.stage.view.m[0][0]);
      glUniformMatrix4fv(glGetUniformLocation(program, "proj"), 1, GL_FALSE, &proj.m[0][0]);
      glUniform3f(glGetUniformLocation(program, "toLight"), kLightDir.x, kLightDir.y, kLightDir.z);
      glUniform1i(glGetUniformLocation(program, "s"), 0);
    }
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    const uint32_t px = 0xFFFFFFFF;
    white = baregl::Texture(1, 1, &px);

    mesh::Mesh* m = w.skin->mesh;
    const mesh::VertexLayout l = mesh::LayoutOf(m->GetFvf());
    void* v = nullptr;
    void* ix = nullptr;
    if (gpu::Failed(m->LockVertexBuffer(gpu::LockFlags::ReadOnly, &v))) return false;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->GetNumVertices()) * l.stride, v, GL_STATIC_DRAW);
    m->UnlockVertexBuffer();
    index32 = m->Uses32BitIndices();
    if (gpu::Failed(m->LockIndexBuffer(gpu::LockFlags::ReadOnly, &ix))) return false;
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->GetNumFaces()) * 3 * (index32 ? 4 : 2), ix, GL_STATIC_DRAW);
    m->UnlockIndexBuffer();
    auto at = [](int offset) { return reinterpret_cast<const void*>(intptr_t(offset)); };
    const GLsizei stride = GLsizei(l.stride);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(l.position));
    glEnableVertexAttribArray(0);
    if (l.weightCount) {
      glVertexAttribPointer(1, l.weightCount, GL_FLOAT, GL_FALSE, stride, at(l.weights));
      glEnableVertexAttribArray(1);
    }
    if (l.indices >= 0) {
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(l.indices));
      glEnableVertexAttribArray(2);
    }
    if (l.normal >= 0) {
      glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(l.normal));
      glEnableVertexAttribArray(3);
    }
    if (l.diffuse >= 0) {
      glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(l.diffuse));
      glEnableVertexAttribArray(4);
    } else {
      glVertexAttrib4f(4, 1, 1, 1, 1);
    }
    if (l.tex0 >= 0) {
      glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex0));
      glEnableVertexAttribArray(5);
    }
    // The faces DrawSubset draws for each combination: its runs of the attribute table.
    combos = w.skin->boneCombinations.size();
    for (const mesh::AttributeRange& r : m->GetAttributeTable())
      if (r.attribId < combos && r.faceCount) drawList.push_back({r.attribId, r.faceStart, r.faceCount});
    for (const mesh::BoneCombination& bc : w.skin->boneCombinations)
      diffuses.push_back(bc.attribId < w.skin->materials.size() ? w.skin->materials[bc.attribId].material.diffuse
                                                               : gpu::Color4{1, 1, 1, 1});
    influences = int(std::clamp<uint32_t>(w.skin->maxFaceInfluences ? w.skin->maxFaceInfluences : 1, 1, 4));
    palettes = RecordPalettes(w);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    return true;
  }
  void Frame(int k, const std::string& shot = "") {
    const auto start = Clock::now();
    SDL_GL_MakeCurrent(window, ctx);
    glClearColor(0.125f, 0.188f, 0.25f, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    glUniform1i(blendNum, influences);
    const size_t perCopy = combos * mesh::kPaletteSize * 16;
    const float* pose = palettes.data() + size_t(k % kPoseFrames) * kCopies * perCopy;
    for (int i = 0; i < kCopies; ++i)
      for (const Draw& d : drawList) {
        glUniformMatrix4fv(palette, GLsizei(mesh::kPaletteSize), GL_FALSE,
                           pose + i * perCopy + d.combination * mesh::kPaletteSize * 16);
        const gpu::Color4& c = diffuses[d.combination];
        glUniform4f(diffuse, c.r, c.g, c.b, c.a);
        glDrawElements(GL_TRIANGLES, GLsizei(d.faceCount * 3), index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(d.faceStart) * 3 * (index32 ? 4 : 2)));
        ++draws;
        triangles += d.faceCount;
      }
    submitMs = Ms(start, Clock::now());
    if (!shot.empty()) {
      std::vector<uint32_t> px(1280 * 720), rows(1280 * 720);
      glReadPixels(0, 0, 1280, 720, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
      for (int y = 0; y < 720; ++y) std::memcpy(&rows[size_t(y) * 1280], &px[size_t(719 - y) * 1280], 1280 * 4);
      img::WritePng(shot, rows.data(), 1280, 720, 1280);
    }
    baregl::PresentAndWait(window);
  }
  ~BareSide() {
    if (!ctx) return;
    SDL_GL_MakeCurrent(window, ctx);
    glDeleteProgram(program);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &white);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
  }
};

// The largest difference between the walkers' palette of copy 0 at the cycle's first
// frame and the one the bare program uploads for it.
float PoseDifference(Walkers& w, const std::vector<float>& palettes) {
  w.Rewind();
  w.Update(0);
  float worst = 0;
  size_t at = 0;
  for (const mesh::BoneCombination& bc : w.skin->boneCombinations)
    for (uint32_t slot = 0; slot < mesh::kPaletteSize; ++slot, at += 16) {
      if (slot >= bc.boneIds.size()) continue;
      const uint32_t b = bc.boneIds[slot];
      const m3d::Mat4 m = w.skin->boneOffsets[b] * *w.skin->boneMatrices[b];
      for (int e = 0; e < 16; ++e) worst = std::max(worst, std::fabs((&m.m[0][0])[e] - palettes[at + e]));
    }
  return worst;
}

// Where the screenshots of the first measured frame of each side go (--shots DIR).
std::string g_ShotDir;

// How far the walk moves copy 0's palette over half the cycle (0 would be no walk).
float PoseMotion(const BareSide& bare) {
  const size_t perFrame = kCopies * bare.combos * mesh::kPaletteSize * 16;
  float most = 0;
  for (size_t e = 0; e < bare.combos * mesh::kPaletteSize * 16; ++e)
    most = std::max(most, std::fabs(bare.palettes[e] - bare.palettes[perFrame * (kPoseFrames / 2) + e]));
  return most;
}

void DrawGoals(gpu::Device* dev, const char* file, const char* label) {
  const std::string name = std::string("62 x ") + label;
  Walkers w;
  if (!w.Load(file)) {
    goal::Line(name + " light effect vs bare GL", "not measured (model not loaded)", "<= 1.3 x", false);
    w.Release();
    return;
  }
  DeviceSide device;
  BareSide bare, bareFx;
  fx::EffectDesc lightDesc;
  const std::string lightText = ReadAll(std::string(ORVANTA_DEMO_DIR) + "/baseLightShader.fx");
  std::string parseError;
  if (!device.Open(dev) || gpu::Failed(fx::ParseEffect(lightText.data(), lightText.size(), &lightDesc, &parseError)) ||
      !bare.Open(nullptr) || !bare.Load(w) || !bareFx.Open(&lightDesc) || !bareFx.Load(w)) {
    goal::Line(name + " light effect vs bare GL", "not measured (no GL)", "<= 1.3 x", false);
    w.Release();
    return;
  }
  const float poseDiff = PoseDifference(w, bare.palettes), motion = PoseMotion(bare);
  // The work of a frame on each side, counted by the device and by the bare program.
  const std::string shot = g_ShotDir.empty() ? "" : g_ShotDir + "/" + label;
  const gpu::GlWorkCounts before = gpu::GlWork();
  device.Frame(w, 0, true, shot.empty() ? "" : shot + "_effect.png");
  const gpu::GlWorkCounts after = gpu::GlWork();
  const uint64_t devDraws = after.draws - before.draws, devTris = (after.vertices - before.vertices) / 3;
  if (!shot.empty()) device.Frame(w, 0, false, shot + "_fixed.png");
  bare.draws = bare.triangles = 0;
  bare.Frame(0, shot.empty() ? "" : shot + "_bare.png");
  const uint64_t bareDraws = bare.draws, bareTris = bare.triangles;
  const uint32_t bones = w.skin->skinInfo->GetNumBones();
  // Each side's frame and the part of it spent before the wait for the pixels.
  std::vector<double> ms[4], submit[4];
  for (int round = 0; round < kRounds; ++round) {
    // The order turns each round, so no side always follows the same one.
    for (int s = 0; s < 4; ++s) {
      const int side = (s + round) % 4;
      const auto t0 = Clock::now();
      double sub = 0;
      switch (side) {
        case 0: device.Frame(w, round + 1, true), sub = device.submitMs; break;
        case 1: device.Frame(w, round + 1, false), sub = device.submitMs; break;
        case 2: bare.Frame(round + 1), sub = bare.submitMs; break;
        default: bareFx.Frame(round + 1), sub = bareFx.submitMs; break;
      }
      ms[side].push_back(Ms(t0, Clock::now()));
      submit[side].push_back(sub);
    }
  }
  const double mfx = goal::Median(ms[0]), mff = goal::Median(ms[1]);
  const double mgl = goal::Median(ms[2]), mglfx = goal::Median(ms[3]);
  const bool same = devDraws == bareDraws && devTris == bareTris && poseDiff < 1e-4f && motion > 1e-3f;
  std::printf("%s: a frame %llu draws, %llu triangles, %u bones, %zu bone combinations (device) / %llu draws, "
              "%llu triangles (bare); palettes differ by %.2g at most, the walk moves them by %.3g; light effect "
              "%.2f ms, fixed function %.2f ms, bare %.2f ms, bare with the effect's programs %.2f ms "
              "(medians of %d)\n",
              label, (unsigned long long)devDraws, (unsigned long long)devTris, bones,
              w.skin->boneCombinations.size(), (unsigned long long)bareDraws, (unsigned long long)bareTris, poseDiff,
              motion, mfx, mff, mgl, mglfx, kRounds);
  goal::Line(name + " work, device / bare",
             Fmt("%.0f/%.0f draws, %.0f/%.0f triangles a frame, %.0f bones, same poses", double(devDraws),
                 double(bareDraws), double(devTris), double(bareTris), bones),
             "equal", same);
  goal::Line(name + " light effect vs bare GL", Fmt("%.3g x (%.3g / %.3g ms)", mfx / mgl, mfx, mgl), "<= 1.3 x",
             mfx / mgl <= 1.3);
  goal::Line(name + " fixed function vs bare GL", Fmt("%.3g x (%.3g / %.3g ms)", mff / mgl, mff, mgl), "<= 1.3 x",
             mff / mgl <= 1.3);
  // The walkers' update alone, timed on the same copies.
  w.Rewind();
  const auto t0 = Clock::now();
  for (int i = 0; i < kCopies; ++i) w.Update(i);
  const double update = Ms(t0, Clock::now());
  const double sfx = goal::Median(submit[0]), sff = goal::Median(submit[1]), sgl = goal::Median(submit[2]);
  if (mfx / mgl > 1.3)
    goal::Why(name + " light effect vs bare GL",
              Fmt("%.2f ms against %.2f ms; handing the frame over %.2f ms against %.2f ms (the 62 walkers' update "
                  "%.2f ms of it; llvmpipe shades the vertices in the drawing thread); the bare program with the "
                  "light effect's own programs takes %.2f ms (handing over %.2f ms)",
                  mfx, mgl, sfx, sgl, update, mglfx, goal::Median(submit[3])));
  if (mff / mgl > 1.3)
    goal::Why(name + " fixed function vs bare GL",
              Fmt("%.2f ms against %.2f ms; handing the frame over %.2f ms against %.2f ms (the 62 walkers' update "
                  "%.2f ms of it); the rest is the pixels and the present",
                  mff, mgl, sff, sgl, update));
  w.Release();
}

// Frame update with two tracks of one model: each track its own set at half weight.
void UpdateGoal() {
  AnimeState st;
  int32_t frames = 0, sets = 0;
  const std::vector<mesh::AnimationSet*>* table = nullptr;
  if (gpu::Failed(g_AnimeCharaFactory->LoadAnimeModel("Testwuson.X", &frames, &sets, &st, &table)) || !st.controller) {
    goal::Line("Testwuson.X frame update, two tracks", "not measured", "< 20 us", false);
    return;
  }
  mesh::AnimationController* c = st.controller;
  const uint32_t n = c->GetNumAnimationSets();
  c->SetTrackAnimationSet(0, c->GetAnimationSet(0));
  c->SetTrackAnimationSet(1, c->GetAnimationSet(n > 1 ? 1 : 0));
  c->SetTrackWeight(0, 0.5f);
  c->SetTrackWeight(1, 0.5f);
  c->SetTrackEnable(1, true);
  const m3d::Mat4 world = m3d::Translation(1, 0, 2);
  std::vector<double> us;
  constexpr int kBatch = 2000;
  for (int round = 0; round < 15; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      c->AdvanceTime(kFrameSeconds);
      MY_HIERARCHY::UpdateFrameMatrices(st.frameRoot, &world);
    }
    us.push_back(Ms(t0, Clock::now()) * 1000 / kBatch);
  }
  const double m = goal::Median(us);
  std::printf("Testwuson.X: %d frames, %u sets, two tracks blended\n", frames, n);
  goal::Line("Testwuson.X frame update + two-track advance", goal::Figure(m, "us"), "< 20 us", m < 20);
  delete c;
  g_AnimeCharaFactory->ReleaseAnimeModel("Testwuson.X");
}

// The child's work without an import: what starting and ending the child costs.
bool ReadNothing(const void*, size_t, mesh::XScene*, std::string*) { return true; }
// The child's work with the scene ready: what sending it back costs on top of that.
const mesh::XScene* g_ReadyScene = nullptr;
bool ReadReady(const void*, size_t, mesh::XScene* out, std::string*) {
  *out = *g_ReadyScene;
  return true;
}

// The import our child makes: the same post-processing, four weights at most.
constexpr unsigned kImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_JoinIdenticalVertices |
                                  aiProcess_Triangulate | aiProcess_LimitBoneWeights;
// The child's import alone, its scene not read out nor sent.
bool ReadAssimpOnly(const void* bytes, size_t size, mesh::XScene*, std::string*) {
  Assimp::Importer importer;
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
  return importer.ReadFileFromMemory(bytes, size, kImportFlags, "x") != nullptr;
}

void LoadGoal() {
  const char* file = "Testwuson.X";
  const std::string path = std::string(kModelDir) + "/" + file;
  const std::string bytes = ReadAll(path);
  mesh::XScene scene;
  std::string message;
  if (bytes.empty() || mesh::ReadXFile(bytes.data(), bytes.size(), &scene, &message) != mesh::XCheck::Ok) {
    goal::Line("Testwuson.X load through the cache vs Assimp ReadFile", "not measured", "<= 1.5 x", false);
    return;
  }
  g_ReadyScene = &scene;
  std::vector<double> ours, assimp, check, start, sent, childImport, checks;
  unsigned assimpFaces = 0, assimpBones = 0;
  int32_t ourFrames = 0;
  for (int round = 0; round < 15; ++round) {
    {
      AnimeState st;
      int32_t frames = 0, sets = 0;
      const std::vector<mesh::AnimationSet*>* table = nullptr;
      const auto t0 = Clock::now();
      const gpu::Result r = g_AnimeCharaFactory->LoadAnimeModel(file, &frames, &sets, &st, &table);
      ours.push_back(Ms(t0, Clock::now()));
      ourFrames = frames;
      delete st.controller;
      g_AnimeCharaFactory->ReleaseAnimeModel(file);  // the last reference: the next load reads again
      if (gpu::Failed(r)) return goal::Line("Testwuson.X load through the cache vs Assimp ReadFile", "load failed",
                                            "<= 1.5 x", false);
    }
    {
      Assimp::Importer importer;
      const auto t0 = Clock::now();
      importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
      const aiScene* s = importer.ReadFile(path, kImportFlags);
      assimp.push_back(Ms(t0, Clock::now()));
      if (s && s->mNumMeshes) assimpFaces = s->mMeshes[0]->mNumFaces, assimpBones = s->mMeshes[0]->mNumBones;
    }
    {
      mesh::XScene x;
      auto t0 = Clock::now();
      mesh::ReadXFile(bytes.data(), bytes.size(), &x, &message);
      check.push_back(Ms(t0, Clock::now()));
      t0 = Clock::now();
      mesh::ImportInChild(ReadNothing, bytes.data(), bytes.size(), 10000, &x, &message);
      start.push_back(Ms(t0, Clock::now()));
      t0 = Clock::now();
      mesh::ImportInChild(ReadReady, bytes.data(), bytes.size(), 10000, &x, &message);
      sent.push_back(Ms(t0, Clock::now()));
      t0 = Clock::now();
      mesh::ImportInChild(ReadAssimpOnly, bytes.data(), bytes.size(), 10000, &x, &message);
      childImport.push_back(Ms(t0, Clock::now()));
      const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
      mesh::XHeader header;
      t0 = Clock::now();
      mesh::ReadXHeader(b, bytes.size(), &header);
      mesh::CheckTextBody(b, bytes.size());
      mesh::CheckTextMaterialLists(b, bytes.size());
      checks.push_back(Ms(t0, Clock::now()));
    }
  }
  const double o = goal::Median(ours), a = goal::Median(assimp), read = goal::Median(check);
  const double st = goal::Median(start), tr = goal::Median(sent) - st;
  const double inChild = goal::Median(childImport) - st, ck = goal::Median(checks);
  size_t faces = 0;
  for (const mesh::XMesh& m : scene.meshes) faces += m.FaceCount();
  std::printf("Testwuson.X load: ours %zu faces, %d frames; Assimp %u faces, %u bones\n", faces, ourFrames,
              assimpFaces, assimpBones);
  goal::Line("Testwuson.X load through the cache vs Assimp ReadFile", Fmt("%.3g x (%.3g / %.3g ms)", o / a, o, a),
             "<= 1.5 x", o / a <= 1.5);
  if (o / a > 1.5)
    goal::Why("Testwuson.X load through the cache vs Assimp ReadFile",
              Fmt("%.2f ms against %.2f ms: our read of the file's scene (checks, child, import, transfer) %.2f ms, "
                  "of it the child's start and end (a fork of this process) %.2f ms, Assimp's import in the child "
                  "%.2f ms (in this process %.2f ms), our checks of the text %.2f ms, the scene sent back through "
                  "the pipe and read %.2f ms; our conversion after it (meshes, skin, tree, controller) %.2f ms",
                  o, a, read, st, inChild, a, ck, tr, o - read));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--shots") == 0) g_ShotDir = argv[i + 1];
  if (chdir(kModelDir) != 0) {
    goal::Line("model benchmarks", "not run (assimp-testmodels not installed)", "-", false);
    return 0;
  }
  benchgl::DeviceWindow window;
  if (!window.dev) {
    goal::Line("model benchmarks", "not run (no OpenGL device)", "-", false);
    return 0;
  }
  g_Device = window.dev;
  g_AnimeCharaFactory = new C_AnimeCharaFactory();
  DrawGoals(window.dev, "Testwuson.X", "Testwuson.X");
  DrawGoals(window.dev, "anim_test.x", "anim_test.x");
  UpdateGoal();
  LoadGoal();
  delete g_AnimeCharaFactory;
  g_AnimeCharaFactory = nullptr;
  g_Device = nullptr;
  return 0;
}
