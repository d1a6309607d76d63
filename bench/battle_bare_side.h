// The bare side of the battle's render benchmark: a plain SDL + OpenGL 3.3 program that
// draws what the battle's frame shows of the same files (the map's floor, a wall block on
// every wall cell, each unit's figure with a sword at its place and turn), read with
// Assimp in this process, in one pass with one program: four-weight skinning on a palette
// of 48 matrices (the device's skinned pass), one light, a texture, depth test and write.
// The figures stand in their bind pose, as the skinning's cost does not depend on the
// pose.
#pragma once
#include <SDL2/SDL.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bare_gl.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "platform/math3d/math3d.h"
#include "world3d/map_pty.h"

namespace battlebench {

struct BareModel {
  GLuint vao = 0, vbo = 0;
  GLsizei vertices = 0;
};

struct BareSide {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  GLuint program = 0, white = 0;
  GLint world = -1, view = -1, proj = -1;
  std::map<std::string, BareModel> models;
  uint64_t draws = 0, triangles = 0;  // of the last frame

  bool Open() { return baregl::OpenWindow(1280, 720, SDL_WINDOW_HIDDEN, &window, &ctx); }

  // The model's triangles with their node transforms applied, as position, normal, uv,
  // four bone weights and indices (all on matrix 0, which is the identity).
  bool LoadModel(const char* file) {
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(file, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                                   aiProcess_PreTransformVertices);
    if (!s) return false;
    std::vector<float> data;
    for (unsigned mi = 0; mi < s->mNumMeshes; ++mi) {
      const aiMesh* m = s->mMeshes[mi];
      for (unsigned f = 0; f < m->mNumFaces; ++f) {
        if (m->mFaces[f].mNumIndices != 3) continue;
        for (unsigned k = 0; k < 3; ++k) {
          const unsigned i = m->mFaces[f].mIndices[k];
          const aiVector3D p = m->mVertices[i];
          const aiVector3D n = m->HasNormals() ? m->mNormals[i] : aiVector3D(0, 1, 0);
          const aiVector3D t = m->HasTextureCoords(0) ? m->mTextureCoords[0][i] : aiVector3D(0, 0, 0);
          data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, 1, 0, 0, 0, 0, 0, 0, 0});
        }
      }
    }
    BareModel& b = models[file];
    b.vertices = GLsizei(data.size() / 16);
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    const int sizes[] = {3, 3, 2, 4, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                            reinterpret_cast<const void*>(offset * sizeof(float)));
      offset += size_t(sizes[a]);
    }
    return b.vertices > 0;
  }

  bool Load(C_SceneGame_Dummy&) {
    SDL_GL_MakeCurrent(window, ctx);
    const char* vs =
        "#version 330 core\n"
        "in vec3 p; in vec3 n; in vec2 t; in vec4 bw; in vec4 bi;\n"
        "uniform mat4 pal[48]; uniform mat4 world, view, proj;\n"
        "out vec4 c; out vec2 uv;\n"
        "void main() {\n"
        "  vec4 pos = vec4(0.0); vec3 nor = vec3(0.0);\n"
        "  for (int i = 0; i < 4; ++i) {\n"
        "    int m = clamp(int(bi[i] + 0.5), 0, 47);\n"
        "    pos += bw[i] * (pal[m] * vec4(p, 1.0)); nor += bw[i] * mat3(pal[m]) * n;\n"
        "  }\n"
        "  vec4 w = world * pos;\n"
        "  float lambert = max(dot(normalize(mat3(world) * nor), vec3(-0.49, 0.81, -0.32)), 0.0);\n"
        "  c = vec4(vec3(0.47) + vec3(0.9 * lambert), 1.0);\n"
        "  uv = t;\n"
        "  gl_Position = proj * (view * w);\n"
        "}\n";
    const char* fs =
        "#version 330 core\n"
        "in vec4 c; in vec2 uv; uniform sampler2D s; out vec4 o;\n"
        "void main() { o = texture(s, uv) * c; }\n";
    program = baregl::LinkProgram(vs, fs, {"p", "n", "t", "bw", "bi"});
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(program);
    world = glGetUniformLocation(program, "world");
    view = glGetUniformLocation(program, "view");
    proj = glGetUniformLocation(program, "proj");
    std::vector<float> palette(48 * 16, 0.0f);
    for (int m = 0; m < 48; ++m)
      for (int d = 0; d < 4; ++d) palette[size_t(m) * 16 + size_t(d) * 5] = 1.0f;
    glUniformMatrix4fv(glGetUniformLocation(program, "pal"), 48, GL_FALSE, palette.data());
    glUniform1i(glGetUniformLocation(program, "s"), 0);
    const uint32_t px = 0xFFFFFFFF;
    white = baregl::Texture(1, 1, &px);
    for (const char* f : {"map_floor.x", "map_wall01.x", "unit01.x", "enemy01.x", "sword1.x"})
      if (!LoadModel(f)) return false;
    return true;
  }

  void Draw(const char* model, const m3d::Mat4& w) {
    const BareModel& m = models[model];
    glUniformMatrix4fv(world, 1, GL_FALSE, &w.m[0][0]);
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.vertices);
    ++draws;
    triangles += uint64_t(m.vertices / 3);
  }

  // One frame of the battle's view as the engine's last frame saw it; its milliseconds,
  // present and wait included.
  double Frame(C_SceneGame_Dummy& b) {
    const auto t0 = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(window, ctx);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.43f, 0.56f, 0.72f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    m3d::Mat4 p = g_ProjMatrix;  // depth 0..1 to OpenGL's -1..1
    for (int c = 0; c < 4; ++c) p.m[c][2] = 2 * p.m[c][2] - p.m[c][3];
    glUniformMatrix4fv(view, 1, GL_FALSE, &g_ViewMatrix.m[0][0]);
    glUniformMatrix4fv(proj, 1, GL_FALSE, &p.m[0][0]);
    draws = triangles = 0;
    Draw("map_floor.x", m3d::Mat4{});
    if (b.map) {
      const int32_t* size = b.map->GetLayoutSize();
      const int32_t* cells = b.map->GetLayoutCells();
      for (int32_t r = 0; size && cells && r < size[1]; ++r)
        for (int32_t c = 0; c < size[0]; ++c) {
          if (cells[size_t(r) * size[0] + c] != 1) continue;
          m3d::Vec3 at;
          b.map->GetCellCentre(&at, float(c), float(r));
          Draw("map_wall01.x", m3d::Translation(at));
        }
    }
    for (C_BaseChara* u : b.allUnits) {
      if (!u->inUse || !u->visible || u->kind == -1) continue;
      const m3d::Mat4 w = m3d::RotationY(u->rotation.y) * m3d::Translation(u->position);
      Draw(u->side == 2 ? "enemy01.x" : "unit01.x", w);
      Draw("sword1.x", m3d::Translation(0.3f, 0.8f, 0) * w);
    }
    baregl::PresentAndWait(window);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }

  void Close() {
    for (auto& [name, m] : models) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteVertexArrays(1, &m.vao);
    }
    if (program) glDeleteProgram(program);
    if (white) glDeleteTextures(1, &white);
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (window) SDL_DestroyWindow(window);
    ctx = nullptr;
    window = nullptr;
  }
};

}  // namespace battlebench
