// What the bare comparison programs of the frame benchmarks share: a hidden-or-not SDL
// window with an OpenGL 3.3 core context the size of the game's screen, and a shader
// program built from two sources. Each benchmark draws its own quads with them.
#pragma once
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gpu/vertex_formats.h"
#include "platform/image/image.h"

namespace baregl {

// The window and its context with depth and stencil like the game's back buffer, swap
// interval 0 so presents never wait; false when no context could be made.
inline bool OpenWindow(int width, int height, Uint32 extraFlags, SDL_Window** window, SDL_GLContext* ctx) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  *window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | extraFlags);
  *ctx = *window ? SDL_GL_CreateContext(*window) : nullptr;
  if (!*ctx) return false;
  SDL_GL_SetSwapInterval(0);
  return true;
}

// A program of the two sources with the attributes bound to locations 0, 1, ... in order.
inline GLuint LinkProgram(const char* vs, const char* fs, std::initializer_list<const char*> attributes) {
  GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(v, 1, &vs, nullptr);
  glCompileShader(v);
  glShaderSource(f, 1, &fs, nullptr);
  glCompileShader(f);
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  GLuint location = 0;
  for (const char* name : attributes) glBindAttribLocation(program, location++, name);
  glLinkProgram(program);
  glDeleteShader(v);
  glDeleteShader(f);
  return program;
}

// The program of the bare sides that draw coloured, textured vertices (gpu::ColorTexVertex):
// each through the matrix uniform "vp" (row vectors, as the engine writes matrices), the
// texture "s" times the vertex colour. It is left in use.
inline GLuint ColourTexProgram() {
  const char* vs =
      "#version 330 core\n"
      "in vec3 p; in vec4 c; in vec2 t;\n"
      "uniform mat4 vp;\n"
      "out vec4 colour; out vec2 uv;\n"
      "void main() { colour = c.bgra; uv = t; gl_Position = vp * vec4(p, 1.0); }\n";
  const char* fs =
      "#version 330 core\n"
      "in vec4 colour; in vec2 uv; uniform sampler2D s; out vec4 o;\n"
      "void main() { o = texture(s, uv) * colour; }\n";
  GLuint program = LinkProgram(vs, fs, {"p", "c", "t"});
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "s"), 0);
  return program;
}

// The attributes of ColourTexProgram from gpu::ColorTexVertex records in the bound buffer.
inline void ColourTexAttributes() {
  const GLsizei stride = sizeof(gpu::ColorTexVertex);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
}

// Shows the frame and waits until it is drawn: software GL works lazily, and the frame is
// done once a pixel of it can be read.
inline void PresentAndWait(SDL_Window* window) {
  SDL_GL_SwapWindow(window);
  unsigned char px[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

// A texture of w x h texels of BGRA bytes (none: one to draw into), filtered linearly and
// clamped at its edges.
inline GLuint Texture(int w, int h, const void* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}
inline GLuint Texture(const img::Image& im) { return Texture(int(im.width), int(im.height), im.pixels.data()); }

// A picture as the engine's loader makes it: decoded and stretched to powers of two (only
// the set-up borrows the decoder).
inline bool LoadPicture(const std::string& path, img::Image& out) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return !bytes.empty() && img::DecodeTexture(bytes.data(), bytes.size(), 0, 0, out);
}

}  // namespace baregl
