// Mesh files for the deformable-picture tests, written the way the art tools write them:
// the text variant with its key = value; lines and brace lists, and the fixed binary
// layout.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"

namespace sldttest {

// The clock and switches the motion reads, as at the start of a run on 60 Hz frames.
inline void ResetMotionGlobals() {
  g_UseSolid = 1;
  g_FrameMs = 17;
  g_FrameFactorCopy = 1.0f;
  g_TotalMs = 0;
  g_LeftDoubleClick = 0;
}

struct Mesh {
  std::vector<float> positions;  // 3 a vertex
  std::vector<int> indices;
  std::vector<float> uvs;  // 2 a vertex
  std::vector<float> weights;
  std::vector<float> returnRates;  // empty: the key is left out
  float shakeRate = 0.5f;
  std::string picture = "pic.png";
  static constexpr int kAsListed = INT32_MIN;
  int vertexCount = kAsListed;  // kAsListed: as many as the positions hold
  int indexCount = kAsListed;
  int VertexCount() const { return vertexCount != kAsListed ? vertexCount : static_cast<int>(positions.size() / 3); }
  int IndexCount() const { return indexCount != kAsListed ? indexCount : static_cast<int>(indices.size()); }
};

// A quad of two triangles over the whole picture, wound as the flat quad is.
inline Mesh Quad() {
  Mesh m;
  m.positions = {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0};
  m.indices = {0, 1, 2, 3, 0, 2};
  m.uvs = {1, 1, 0, 1, 0, 0, 1, 0};
  m.weights = {-1, -1, 0, 0.5f};
  return m;
}

inline std::string FloatList(const std::vector<float>& v, int perLine) {
  std::string s;
  char buf[32];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%gf,", v[i]);
    s += buf;
    s += (static_cast<int>(i % perLine) == perLine - 1) ? "\n" : " ";
  }
  return s;
}

inline std::string Text(const Mesh& m) {
  std::string s = "// made by the test\n";
  s += "vertexCount = " + std::to_string(m.VertexCount()) + ";\n";
  s += "indexCount = " + std::to_string(m.IndexCount()) + ";\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "shakeRate = %gf;\n", m.shakeRate);
  s += buf;
  s += "picFileName = \"" + m.picture + "\";\n";
  s += "position = {\n" + FloatList(m.positions, 3) + "\n};\n";
  s += "index = {\n";
  for (int i : m.indices) s += std::to_string(i) + ",";
  s += "\n};\n";
  s += "uv = {\n" + FloatList(m.uvs, 2) + "\n};\n";
  s += "shakeWeights = {\n" + FloatList(m.weights, 4) + "\n};\n";
  if (!m.returnRates.empty()) s += "shakeReturnRates = {\n" + FloatList(m.returnRates, 4) + "\n};\n";
  return s;
}

// The fixed layout; withRates false leaves the return rates out (the file ends before).
inline std::vector<uint8_t> Fixed(const Mesh& m, bool withRates) {
  std::vector<uint8_t> b(276, 0);
  const int16_t vc = static_cast<int16_t>(m.VertexCount()), ic = static_cast<int16_t>(m.IndexCount());
  std::memcpy(&b[0], &vc, 2);
  std::memcpy(&b[8], &ic, 2);
  std::memcpy(&b[16], &m.shakeRate, 4);
  std::memcpy(&b[20], m.picture.data(), std::min<size_t>(m.picture.size(), 255));
  auto put = [&](const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  put(m.positions.data(), m.positions.size() * 4);
  for (int i : m.indices) {
    const int16_t v = static_cast<int16_t>(i);
    put(&v, 2);
  }
  put(m.uvs.data(), m.uvs.size() * 4);
  put(m.weights.data(), m.weights.size() * 4);
  if (withRates) put(m.returnRates.data(), m.returnRates.size() * 4);
  return b;
}

}  // namespace sldttest
