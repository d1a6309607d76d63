// A drawable indexed triangle mesh on the engine's device: vertices in one of the
// device's vertex layouts, 16- or 32-bit indices, one attribute (subset number) a face,
// and the attribute table that groups faces into the runs DrawSubset draws. The data
// lives in memory, where locks hand it out; the device buffers are filled from it before
// the next draw after a change, so a lock never waits for the device.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/math3d/math3d.h"

namespace mesh {

// One run of faces of one attribute, and the vertices those faces use.
struct AttributeRange {
  uint32_t attribId = 0;
  uint32_t faceStart = 0, faceCount = 0;
  uint32_t vertexStart = 0, vertexCount = 0;
};

struct RayHit {
  uint32_t face = 0;
  float u = 0, v = 0;  // barycentric weights of the face's second and third corner
  float distance = 0;  // along the ray, in units of its direction's length
};

class Mesh {
 public:
  // A mesh of the given size, contents zero (attributes 0). Fails with kInvalidArg on a
  // vertex layout the device does not know, on pre-transformed vertices, on no faces or
  // no vertices, and on more than 65535 vertices with 16-bit indices.
  static gpu::Result Create(gpu::Device* device, uint32_t faces, uint32_t vertices, uint32_t fvf, bool index32,
                            Mesh** out);

  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();

  gpu::Device* GetDevice() const { return device_; }
  uint32_t GetNumFaces() const { return faces_; }
  uint32_t GetNumVertices() const { return vertices_; }
  uint32_t GetFvf() const { return fvf_; }
  uint32_t GetNumBytesPerVertex() const { return stride_; }
  bool Uses32BitIndices() const { return index32_; }

  // Locks hand out the whole array; a lock without LockFlags::ReadOnly marks the data
  // changed. Locking what is already locked is kInvalidCall.
  gpu::Result LockVertexBuffer(uint32_t flags, void** out);
  gpu::Result UnlockVertexBuffer();
  gpu::Result LockIndexBuffer(uint32_t flags, void** out);
  gpu::Result UnlockIndexBuffer();
  gpu::Result LockAttributeBuffer(uint32_t flags, uint32_t** out);
  gpu::Result UnlockAttributeBuffer();

  // The runs of equal attributes in face order (rebuilt after an attribute change).
  const std::vector<AttributeRange>& GetAttributeTable();
  // Draws every face of the attribute with the device's current states and transform;
  // an attribute no face has draws nothing and succeeds.
  gpu::Result DrawSubset(uint32_t attribId);

  // A copy in another vertex layout, on this device or another: the components both
  // layouts have are copied, new normals are computed, a new diffuse colour is opaque
  // white, other new components are zero. Indices keep their width unless the layout's
  // vertex count needs 32 bits (never the case: the count is the same).
  gpu::Result CloneMesh(uint32_t fvf, gpu::Device* device, Mesh** out) const;
  // Normals from the faces: each vertex gets the sum of its faces' normals weighted by
  // their area, normalised. kInvalidCall without normals in the layout.
  gpu::Result ComputeNormals();

  // Every face the ray origin + t dir (t >= 0) passes through, both sides, nearest first.
  // True when there is at least one.
  bool Intersect(m3d::Vec3 origin, m3d::Vec3 dir, std::vector<RayHit>* hits) const;
  // The same over the faces of one attribute.
  bool IntersectSubset(uint32_t attribId, m3d::Vec3 origin, m3d::Vec3 dir, std::vector<RayHit>* hits) const;

  // The box and the sphere around all vertices (the sphere's centre is their average).
  void ComputeBounds(m3d::Vec3* boxMin, m3d::Vec3* boxMax, m3d::Vec3* centre, float* radius) const;

  // Helpers over the arrays for the loaders and tests (no lock needed while unlocked).
  m3d::Vec3 Position(uint32_t vertex) const;
  uint32_t Index(uint32_t i) const;
  const std::vector<uint32_t>& Attributes() const { return attributes_; }

 private:
  Mesh() = default;
  ~Mesh();
  gpu::Result Upload();
  bool IntersectFaces(bool all, uint32_t attribId, m3d::Vec3 origin, m3d::Vec3 dir, std::vector<RayHit>* hits) const;

  gpu::Device* device_ = nullptr;
  uint32_t refs_ = 1;
  uint32_t faces_ = 0, vertices_ = 0, fvf_ = 0, stride_ = 0;
  bool index32_ = false;
  std::vector<uint8_t> vertexData_, indexData_;
  std::vector<uint32_t> attributes_;
  std::vector<AttributeRange> table_;
  bool tableStale_ = true, vbDirty_ = true, ibDirty_ = true;
  bool vbLocked_ = false, ibLocked_ = false, attrLocked_ = false;
  gpu::VertexBuffer* vb_ = nullptr;
  gpu::IndexBuffer* ib_ = nullptr;
};

// Where the components of a vertex layout sit (byte offsets, -1 when absent).
struct VertexLayout {
  int position = 0, weights = -1, indices = -1, normal = -1, diffuse = -1, specular = -1, tex0 = -1, tex1 = -1;
  int weightCount = 0;
  uint32_t stride = 0;
};
VertexLayout LayoutOf(uint32_t fvf);

}  // namespace mesh
