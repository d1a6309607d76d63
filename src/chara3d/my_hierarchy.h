// The skinned hierarchies of the battle's models: the frame and mesh-container records
// the loader builds through MY_HIERARCHY, and the walkers that pose and draw a tree.
//
// A tree is shared by every unit that shows the model; each unit poses it with its own
// animation controller just before it draws, so the walkers read the matrices as they
// are at the call and keep nothing between calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/effect/effect.h"
#include "platform/gpu/device.h"
#include "platform/mesh/hierarchy.h"

struct HierarchyFrame : mesh::Frame {
  m3d::Mat4 combined;  // transformation times the parents' combined matrix
  int32_t index = 0;   // the frame's number in the tree (see NumberFrames)
};

struct HierarchyMeshContainer : mesh::MeshContainer {
  std::vector<gpu::Texture*> textures;   // one per material; null where untextured
  std::vector<std::string> textureNames;  // the names the texture cache gave them, "" when none
  uint32_t maxFaceInfluences = 0;
  std::vector<mesh::BoneCombination> boneCombinations;
  // One per bone: the combined matrix of the bone's frame (or the identity when the
  // model has no frame of that name).
  std::vector<const m3d::Mat4*> boneMatrices;
  std::vector<m3d::Mat4> boneOffsets;
};

gpu::Matrix ToGpuMatrix(const m3d::Mat4& m);

// A model's texture name as a data name: "\" is "/", a leading ".\" is the game folder.
// Empty for a name that may not be opened (absolute, as some exporters write them, or
// climbing out of the game folder) and for an empty name.
std::string ModelTextureName(const std::string& fileName);

// Takes the texture of a model's material from the texture cache. *name gets the name
// to give back later, or "" when nothing was taken (no name, a refused name, a picture
// that does not load), so a failed load is never given back for someone else.
gpu::Texture* AcquireModelTexture(const std::string& fileName, std::string* name);
void ReleaseModelTexture(const std::string& name);

class MY_HIERARCHY : public mesh::AllocateHierarchy {
 public:
  gpu::Result CreateFrame(const char* name, mesh::Frame** out) override;
  gpu::Result CreateMeshContainer(const char* name, mesh::Mesh* mesh, const mesh::MeshMaterial* materials,
                                  uint32_t materialCount, const uint32_t* adjacency, mesh::SkinInfo* skin,
                                  mesh::MeshContainer** out) override;
  gpu::Result DestroyFrame(mesh::Frame* frame) override;
  gpu::Result DestroyMeshContainer(mesh::MeshContainer* container) override;

  // Every walker visits a frame, then its sibling chain, then its first child.
  static void UpdateFrameMatrices(HierarchyFrame* frame, const m3d::Mat4* parent);
  static void UpdateFrameMatricesToArray(HierarchyFrame* frame, const m3d::Mat4* parent, m3d::Mat4* out,
                                         int32_t count);
  static void DrawFrameFixed(gpu::Device* device, HierarchyFrame* frame, bool draw);
  static void DrawFrameFixedNoTexture(gpu::Device* device, HierarchyFrame* frame, bool draw);
  static void DrawFrameEffect(gpu::Device* device, HierarchyFrame* frame, fx::Effect* effect);
  // Pass 0 is the depth pass: matrices and blend count only.
  static void DrawFramePass(gpu::Device* device, HierarchyFrame* frame, fx::Effect* effect, int32_t pass);

  // Numbers the frames in walker order from 0; returns how many there are.
  static int32_t NumberFrames(HierarchyFrame* root);
  // Points every skinned container's bones at their frames' combined matrices.
  // Returns how many bones had no frame (they follow the identity).
  static int32_t SetUpBoneMatrices(HierarchyFrame* root);
};

// The allocator the loader is given (the walkers need no instance).
extern MY_HIERARCHY g_Hierarchy;
