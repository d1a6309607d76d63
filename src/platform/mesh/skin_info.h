// The skin of a mesh: its bones with their offset matrices and vertex weights, and the
// conversion into a mesh the device blends. A bone combination is a palette of up to
// kPaletteSize bones; each vertex carries four weights (three stored, the fourth one
// minus their sum, as the device's blending expects) and four palette indices, so one
// draw covers every face of a material whose bones fit one palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mesh/mesh.h"

namespace mesh {

constexpr uint32_t kPaletteSize = 48;
constexpr uint32_t kMaxInfluences = 4;

struct BoneCombination {
  uint32_t attribId = 0;  // the material of its faces
  uint32_t faceStart = 0, faceCount = 0;
  uint32_t vertexStart = 0, vertexCount = 0;
  std::vector<uint32_t> boneIds;  // palette slot -> bone number
};

class SkinInfo {
 public:
  struct Bone {
    std::string name;
    m3d::Mat4 offset;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
  };
  explicit SkinInfo(std::vector<Bone> bones) : bones_(std::move(bones)) {}

  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();

  uint32_t GetNumBones() const { return static_cast<uint32_t>(bones_.size()); }
  const std::string& GetBoneName(uint32_t i) const { return bones_[i].name; }
  const m3d::Mat4& GetBoneOffsetMatrix(uint32_t i) const { return bones_[i].offset; }
  const Bone& GetBone(uint32_t i) const { return bones_[i]; }

  // The blended copy of a mesh whose vertices these bones weigh. The new layout puts
  // three weights and the indices after the position and keeps the rest of the source's
  // layout; faces stay in their order, vertices are copied per combination (a vertex
  // shared by two palettes gets two copies), and the attribute of each face becomes its
  // combination's number, so DrawSubset(combination) draws it. maxFaceInfluences: the
  // most bones any face touches, at most four a vertex. A vertex no bone weighs follows
  // palette slot 0 fully.
  gpu::Result ConvertToIndexedBlendedMesh(const Mesh* source, uint32_t* maxFaceInfluences,
                                          std::vector<BoneCombination>* combinations, Mesh** out) const;

 private:
  ~SkinInfo() = default;
  std::vector<Bone> bones_;
  uint32_t refs_ = 1;
};

}  // namespace mesh
