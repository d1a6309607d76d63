// .x files the map tests write: a box room 10 x 4 x 10 around the origin (floor at y 0,
// walls at x and z = +-5, every face turned into the room), an event face in front of the
// +x wall and a ramp, each quad two triangles sharing its first and third corner.
#pragma once
#include <string>
#include <vector>

#include "platform/math3d/math3d.h"

namespace maptest {

struct Quad {
  m3d::Vec3 a, b, c, d;  // normal along (b - a) x (c - a)
  int material;
};

inline std::vector<Quad> RoomQuads() {
  return {
      {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, 0},  // floor, up
      {{-5, 0, -5}, {-5, 4, -5}, {-5, 4, 5}, {-5, 0, 5}, 0},  // x = -5, facing +x
      {{5, 0, 5}, {5, 4, 5}, {5, 4, -5}, {5, 0, -5}, 0},      // x = +5, facing -x
      {{5, 0, -5}, {5, 4, -5}, {-5, 4, -5}, {-5, 0, -5}, 0},  // z = -5, facing +z
      {{-5, 0, 5}, {-5, 4, 5}, {5, 4, 5}, {5, 0, 5}, 0},      // z = +5, facing -z
      {{4.8f, 0, 0}, {4.8f, 4, 0}, {4.8f, 4, -5}, {4.8f, 0, -5}, 1},  // event face before x = +5
      {{0, 0, 1}, {0, 0, 3}, {2, 1, 3}, {2, 1, 1}, 0},        // ramp rising to +x
  };
}

// A mesh of the quads with one material a texture name.
inline std::string QuadsX(const std::vector<Quad>& quads, const std::vector<std::string>& textures) {
  auto f = [](float v) { return std::to_string(v); };
  std::string s = "xof 0303txt 0032\nMesh Room {\n " + std::to_string(quads.size() * 4) + ";\n";
  for (size_t i = 0; i < quads.size(); ++i) {
    const m3d::Vec3 corners[4] = {quads[i].a, quads[i].b, quads[i].c, quads[i].d};
    for (int j = 0; j < 4; ++j)
      s += " " + f(corners[j].x) + ";" + f(corners[j].y) + ";" + f(corners[j].z) + ";" +
           (i + 1 == quads.size() && j == 3 ? ";\n" : ",\n");
  }
  s += " " + std::to_string(quads.size() * 2) + ";\n";
  for (size_t i = 0; i < quads.size(); ++i) {
    const size_t k = i * 4;
    s += " 3;" + std::to_string(k) + "," + std::to_string(k + 1) + "," + std::to_string(k + 2) + ";,";
    s += " 3;" + std::to_string(k) + "," + std::to_string(k + 2) + "," + std::to_string(k + 3) + ";" +
         (i + 1 == quads.size() ? ";\n" : ",\n");
  }
  s += " MeshMaterialList { " + std::to_string(textures.size()) + "; " + std::to_string(quads.size() * 2) + "; ";
  for (size_t i = 0; i < quads.size(); ++i)
    s += std::to_string(quads[i].material) + "," + std::to_string(quads[i].material) + (i + 1 == quads.size() ? ";;\n" : ",");
  for (const std::string& t : textures) {
    s += "  Material { 0.8;0.8;0.8;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;";
    if (!t.empty()) s += " TextureFilename { \"" + t + "\"; }";
    s += " }\n";
  }
  return s + " }\n}\n";
}

inline std::string RoomX() { return QuadsX(RoomQuads(), {"atb_kabe.bmp", "atb_event03.bmp"}); }

}  // namespace maptest
