// An .x model as the engine reads it: frames, meshes with their materials and skin,
// and animations, in the engine's own left-handed, row-vector terms. Nothing here
// touches a device; the mesh and hierarchy loaders build drawable meshes from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math3d/math3d.h"
#include "platform/mesh/x_file_check.h"

namespace mesh {

struct XMaterial {
  m3d::Vec4 diffuse{1, 1, 1, 1};  // r, g, b, a
  m3d::Vec3 specular{0, 0, 0};
  m3d::Vec3 emissive{0, 0, 0};
  float power = 0;
  std::string texture;  // the file name as the model gives it; empty when none
};

struct XBone {
  std::string name;
  m3d::Mat4 offset;  // mesh space to the bone's space
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
};

struct XMesh {
  std::string name;
  std::vector<m3d::Vec3> positions;
  std::vector<m3d::Vec3> normals;     // empty when the file has none
  std::vector<m3d::Vec2> texCoords;   // empty when none
  std::vector<uint32_t> colors;       // 0xAARRGGBB; empty when none
  std::vector<uint32_t> indices;      // three a face, clockwise seen from the front
  std::vector<uint32_t> attributes;   // material of each face; faces grouped by material
  std::vector<XMaterial> materials;   // at least one
  std::vector<XBone> bones;
  size_t FaceCount() const { return indices.size() / 3; }
};

struct XFrame {
  std::string name;
  m3d::Mat4 transform;  // relative to the parent
  int mesh = -1;        // index into XScene::meshes, or -1
  int firstChild = -1, sibling = -1;
};

template <typename T>
struct XKey {
  double time;  // ticks
  T value;
};

struct XChannel {
  std::string frame;
  std::vector<XKey<m3d::Vec3>> positions, scales;
  std::vector<XKey<m3d::Quat>> rotations;
};

struct XAnimation {
  std::string name;
  double ticksPerSecond = 4800;  // the format's default when the file names none
  double duration = 0;           // ticks
  std::vector<XChannel> channels;
};

struct XScene {
  std::vector<XFrame> frames;  // frames[0] is the root; siblings of the root follow its chain
  std::vector<XMesh> meshes;
  std::vector<XAnimation> animations;
  int FrameCount() const { return static_cast<int>(frames.size()); }
};

// Reads a text .x file from memory. Returns XCheck::Ok, or the reason it was refused;
// when the importer rejects a file our checks passed, XCheck::NotXFile with its words
// in *message, and XCheck::ImporterCrashed when it died or stalled (it runs in a child
// process for that reason). Binary and compressed .x are refused (BinaryRefused): the
// importer crashes on binary input our token check passes within seconds of fuzzing,
// and a compressed body would reach it unchecked. allowBinary lets the fuzz target
// probe the importer on binary input; the game never sets it.
XCheck ReadXFile(const void* bytes, size_t size, XScene* out, std::string* message, bool allowBinary = false);

// Which frames index a name (first match in frame order), or -1.
int FindFrame(const XScene& scene, const std::string& name);

}  // namespace mesh
