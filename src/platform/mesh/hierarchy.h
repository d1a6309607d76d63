// Frame hierarchies of skinned .x models. The loader builds the tree through an
// allocator the caller implements (the game's own frame and container records derive
// from Frame and MeshContainer), hands each mesh container its mesh, materials,
// adjacency and skin, and makes the animation controller whose outputs are the frames'
// transformation matrices.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/mesh/anim_controller.h"
#include "platform/mesh/mesh_loader.h"
#include "platform/mesh/skin_info.h"

namespace mesh {

struct MeshContainer;

struct Frame {
  std::string name;
  m3d::Mat4 transformation;  // relative to the parent; the controller writes it
  MeshContainer* meshContainer = nullptr;
  Frame* sibling = nullptr;
  Frame* firstChild = nullptr;
  virtual ~Frame() = default;
};

struct MeshContainer {
  std::string name;
  Mesh* mesh = nullptr;
  std::vector<MeshMaterial> materials;
  std::vector<uint32_t> adjacency;  // three a face: the neighbour across each edge, or 0xFFFFFFFF
  SkinInfo* skinInfo = nullptr;
  MeshContainer* next = nullptr;
  virtual ~MeshContainer() = default;
};

class AllocateHierarchy {
 public:
  virtual ~AllocateHierarchy() = default;
  virtual gpu::Result CreateFrame(const char* name, Frame** out) = 0;
  // The container takes what it keeps: AddRef on the mesh and the skin it holds on to
  // (the loader releases its own references after the call).
  virtual gpu::Result CreateMeshContainer(const char* name, Mesh* mesh, const MeshMaterial* materials,
                                          uint32_t materialCount, const uint32_t* adjacency, SkinInfo* skin,
                                          MeshContainer** out) = 0;
  virtual gpu::Result DestroyFrame(Frame* frame) = 0;
  virtual gpu::Result DestroyMeshContainer(MeshContainer* container) = 0;
};

// Loads the tree: *root is frame 0 of the file (the first top-level frame, with the
// others as its siblings), *controller the sets of the file registered on the frames'
// matrices, track 0 playing the first set (null when the file has no animation).
// kFail when the file is refused (reason in *message) or the allocator fails; nothing
// is left allocated then.
gpu::Result LoadMeshHierarchyFromXInMemory(const void* bytes, size_t size, gpu::Device* device,
                                           AllocateHierarchy* alloc, Frame** root,
                                           AnimationController** controller, std::string* message);

// Destroys a tree made by the loader: containers and frames through the allocator.
void DestroyHierarchy(Frame* root, AllocateHierarchy* alloc);

Frame* FrameFind(Frame* root, const std::string& name);
// The sphere around every mesh of the tree in the pose of its present matrices.
bool FrameCalculateBoundingSphere(const Frame* root, m3d::Vec3* centre, float* radius);

// Neighbours across each edge, by shared corner indices.
std::vector<uint32_t> ComputeAdjacency(const Mesh* mesh);

}  // namespace mesh
