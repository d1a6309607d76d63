/*
 * Builds the frame trees of skinned and rigid models for the mesh loader, poses them, and draws
 * them with fixed-function states or an effect. The loader calls the Create methods; once the tree
 * is whole, SetUpBoneMatrices ties the bones to the combined matrices of their frames. A pose
 * update must come before drawing, since palettes read those matrices through pointers and rigid
 * meshes use the frame's own. NumberFrames must run before UpdateFrameMatricesToArray, which
 * stores by frame number. What a container holds is given back in DestroyMeshContainer.
 */
#include "chara3d/my_hierarchy.h"

#include <cstring>

#include "core/package_index.h"
#include "gfx2d/texture_fact.h"

MY_HIERARCHY g_Hierarchy;

namespace {

// Bone pointers without a frame point here, so it has to outlive the containers.
const m3d::Mat4 kIdentity{};

// What the effects' palette holds: at most one combination's bones.
constexpr uint32_t kPalette = mesh::kPaletteSize;

HierarchyFrame* Sibling(HierarchyFrame* f) { return static_cast<HierarchyFrame*>(f->sibling); }
HierarchyFrame* Child(HierarchyFrame* f) { return static_cast<HierarchyFrame*>(f->firstChild); }

// The walkers' order: the frame, its sibling chain, then its first child.
template <typename Fn>
void Walk(HierarchyFrame* f, const Fn& fn) {
  // A null frame ends both recursions. Siblings nest a call each here, so a long sibling chain
  // deepens the stack as a long child chain does.
  if (!f) return;
  fn(f);
  Walk(Sibling(f), fn);
  Walk(Child(f), fn);
}

// The palette of one combination: offset times the bone's pose, slot by slot.
uint32_t Palette(const HierarchyMeshContainer* c, const mesh::BoneCombination& bc, gpu::Matrix* out) {
  uint32_t n = 0;
  // Slot order follows boneIds, so slot j must be loaded as world matrix j. Bones past the palette
  // size are dropped, which keeps the callers' fixed arrays from overflowing.
  for (uint32_t bone : bc.boneIds) {
    if (n == kPalette) break;
    // A bone id past the list, or one with a null pointer, follows the identity instead of being
    // skipped, so later bones keep their slots.
    const m3d::Mat4* pose = bone < c->boneMatrices.size() && c->boneMatrices[bone] ? c->boneMatrices[bone] : &kIdentity;
    const m3d::Mat4& offset = bone < c->boneOffsets.size() ? c->boneOffsets[bone] : kIdentity;
    // The offset comes first: it takes a vertex from mesh space to the bone's space, and the pose
    // then carries it to the bone's current place.
    out[n++] = ToGpuMatrix(offset * *pose);
  }
  return n;
}

void DrawContainerFixed(gpu::Device* device, HierarchyFrame* frame, HierarchyMeshContainer* c, bool textured,
                        bool draw) {
  if (!c->mesh) return;
  if (!c->skinInfo) {
    // A rigid mesh has one matrix for all its subsets, and its subset numbers are its material
    // numbers.
    device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(frame->combined));
    for (size_t i = 0; i < c->materials.size(); ++i) {
      device->SetMaterial(c->materials[i].material);
      device->SetTexture(0, textured && i < c->textures.size() ? c->textures[i] : nullptr);
      c->mesh->DrawSubset(static_cast<uint32_t>(i));
    }
    return;
  }
  gpu::Matrix palette[kPalette];
  device->SetRenderState(gpu::RenderState::IndexedVertexBlendEnable, true);
  const uint32_t influences = c->maxFaceInfluences ? c->maxFaceInfluences : 1;
  // The state counts stored weights, one fewer than the influences, because the last weight is
  // what remains to 1. One influence gives 0, four give 3, and anything above is held at 3.
  device->SetRenderState(gpu::RenderState::VertexBlend, influences - 1 > 3 ? 3u : influences - 1);
  for (size_t b = 0; b < c->boneCombinations.size(); ++b) {
    // In a skinned mesh the subset number is that of the bone combination, and attribId names the
    // material. Combination 5 with attribId 1 draws subset 5 with material 1.
    const mesh::BoneCombination& bc = c->boneCombinations[b];
    const uint32_t n = Palette(c, bc, palette);
    for (uint32_t j = 0; j < n; ++j) device->SetWorldMatrix(j, palette[j]);
    if (bc.attribId < c->materials.size()) device->SetMaterial(c->materials[bc.attribId].material);
    device->SetTexture(0, textured && bc.attribId < c->textures.size() ? c->textures[bc.attribId] : nullptr);
    if (draw) c->mesh->DrawSubset(static_cast<uint32_t>(b));
  }
  // Blending is switched off again, or the next rigid mesh would be drawn as a skinned one.
  device->SetRenderState(gpu::RenderState::VertexBlend, 0u);
  device->SetRenderState(gpu::RenderState::IndexedVertexBlendEnable, false);
}

// One container through an effect. pass < 0 chooses the pass by the vertex layout;
// otherwise skinned containers use pass and unskinned ones pass + 2, and the depth pass
// (0) sets no colour or texture.
void DrawContainerEffect(HierarchyFrame* frame, HierarchyMeshContainer* c, fx::Effect* effect, int32_t pass) {
  if (!c->mesh) return;
  const bool coloured = (c->mesh->GetFvf() & gpu::Fvf::Diffuse) != 0;
  const bool chosen = pass >= 0;
  // The test is on the pass asked for, not the one begun: a rigid mesh in the depth pass begins
  // pass 2 and still sets no colour or texture.
  const bool surface = !chosen || pass != 0;
  auto material = [&](uint32_t attrib) {
    if (!surface) return;
    gpu::Texture* tex = attrib < c->textures.size() ? c->textures[attrib] : nullptr;
    // The diffuse colour is sent only when there is no texture, while the texture is set even when
    // null, so that the previous subset's picture does not carry over.
    if (!tex && attrib < c->materials.size()) effect->SetVector("Diffuse", c->materials[attrib].material.diffuse);
    effect->SetTexture("DecalTexture", tex);
  };
  if (c->skinInfo) {
    effect->BeginPass(static_cast<uint32_t>(chosen ? pass : (coloured ? 1 : 0)));
    gpu::Matrix palette[kPalette];
    const uint32_t influences = c->maxFaceInfluences ? c->maxFaceInfluences : 1;
    for (size_t b = 0; b < c->boneCombinations.size(); ++b) {
      const mesh::BoneCombination& bc = c->boneCombinations[b];
      const uint32_t n = Palette(c, bc, palette);
      effect->SetMatrixArray("matW", palette, n);
      effect->SetInt("blendNum", static_cast<int32_t>(influences));
      material(bc.attribId);
      // The parameters change inside an open pass, so they are committed before each draw.
      effect->CommitChanges();
      c->mesh->DrawSubset(static_cast<uint32_t>(b));
    }
    effect->EndPass();
    return;
  }
  // Rigid passes lie two above the skinned ones. Asking for pass 1 begins 3; with no pass asked
  // for, vertex colours choose 3 and their absence 2.
  effect->BeginPass(static_cast<uint32_t>(chosen ? pass + 2 : (coloured ? 3 : 2)));
  const gpu::Matrix world = ToGpuMatrix(frame->combined);
  effect->SetMatrixArray("matW", &world, 1);
  effect->SetInt("blendNum", 1);
  for (size_t i = 0; i < c->materials.size(); ++i) {
    material(static_cast<uint32_t>(i));
    effect->CommitChanges();
    c->mesh->DrawSubset(static_cast<uint32_t>(i));
  }
  effect->EndPass();
}

}  // namespace

gpu::Matrix ToGpuMatrix(const m3d::Mat4& m) {
  gpu::Matrix g;
  // A plain copy of the elements, which relies on both matrix types having the same size and
  // element order.
  std::memcpy(g.m, m.m, sizeof g.m);
  return g;
}

std::string ModelTextureName(const std::string& fileName) {
  std::string name = fileName;
  // Slashes are turned first, so that a leading ".\" is also caught by the stripping loop:
  // ".\tex\a.bmp" becomes "./tex/a.bmp", then "tex/a.bmp".
  for (char& ch : name)
    if (ch == '\\') ch = '/';
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  if (name.empty() || !IsSafeDataName(name.c_str())) return "";
  return name;
}

gpu::Texture* AcquireModelTexture(const std::string& fileName, std::string* name) {
  // Cleared before any early return, so a failure leaves no name to give back.
  name->clear();
  const std::string data = ModelTextureName(fileName);
  if (data.empty() || !g_TextureFact) return nullptr;
  TexEntry* e = g_TextureFact->Acquire(data.c_str(), 0);
  if (!e || !e->texture) return nullptr;
  *name = data;
  return e->texture;
}

void ReleaseModelTexture(const std::string& name) {
  if (!name.empty() && g_TextureFact) g_TextureFact->Release(name.c_str());
}

gpu::Result MY_HIERARCHY::CreateFrame(const char* name, mesh::Frame** out) {
  auto* f = new HierarchyFrame;
  f->name = name ? name : "";
  *out = f;
  return gpu::kOk;
}

gpu::Result MY_HIERARCHY::CreateMeshContainer(const char* name, mesh::Mesh* source, const mesh::MeshMaterial* materials,
                                              uint32_t materialCount, const uint32_t* adjacency,
                                              mesh::SkinInfo* skin, mesh::MeshContainer** out) {
  *out = nullptr;
  if (!source) return gpu::kFail;
  auto* c = new HierarchyMeshContainer;
  c->name = name ? name : "";
  // Skinning needs normals for the light; the loader gives every mesh normals already,
  // a mesh made elsewhere gets them here.
  mesh::Mesh* work = source;
  // work holds a reference of its own, so the single Release further down is right whether it is
  // still the source or has become the clone. If cloning fails, the source is used as it is.
  work->AddRef();
  if (!(source->GetFvf() & gpu::Fvf::Normal)) {
    mesh::Mesh* withNormals = nullptr;
    if (gpu::Succeeded(source->CloneMesh(source->GetFvf() | gpu::Fvf::Normal, nullptr, &withNormals))) {
      work->Release();
      work = withNormals;
    }
  }
  if (materialCount > 0) {
    for (uint32_t i = 0; i < materialCount; ++i) {
      mesh::MeshMaterial m = materials[i];
      // Ambient light tints the surface with its diffuse colour, whatever ambient value came in.
      m.material.ambient = m.material.diffuse;
      std::string taken;
      c->textures.push_back(AcquireModelTexture(m.texture, &taken));
      c->textureNames.push_back(taken);
      c->materials.push_back(m);
    }
  } else {
    // A mesh without materials gets one grey one. Rigid drawing loops over the materials, so an
    // empty list would draw nothing.
    mesh::MeshMaterial m;
    m.material.diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
    m.material.specular = m.material.diffuse;
    c->materials.push_back(m);
    c->textures.push_back(nullptr);
    c->textureNames.push_back("");
  }
  // Three neighbours per face: 10 faces copy 30 entries.
  if (adjacency) c->adjacency.assign(adjacency, adjacency + size_t(source->GetNumFaces()) * 3);
  gpu::Result r = gpu::kOk;
  if (skin) {
    c->skinInfo = skin;
    skin->AddRef();
    for (uint32_t i = 0; i < skin->GetNumBones(); ++i) c->boneOffsets.push_back(skin->GetBoneOffsetMatrix(i));
    // The frames cannot be looked up until the tree is complete, so every bone follows the
    // identity until SetUpBoneMatrices runs.
    c->boneMatrices.assign(skin->GetNumBones(), &kIdentity);
    r = skin->ConvertToIndexedBlendedMesh(work, &c->maxFaceInfluences, &c->boneCombinations, &c->mesh);
  } else {
    // Even without skinning the container gets its own copy, so its mesh does not depend on the
    // source staying alive.
    r = work->CloneMesh(work->GetFvf(), nullptr, &c->mesh);
  }
  work->Release();
  if (gpu::Failed(r) || !c->mesh) {
    // The usual teardown also serves a half-built container, giving back the textures and the skin
    // reference already taken.
    DestroyMeshContainer(c);
    return gpu::kFail;
  }
  *out = c;
  return gpu::kOk;
}

gpu::Result MY_HIERARCHY::DestroyFrame(mesh::Frame* frame) {
  // The loader and DestroyHierarchy hand frames over one at a time.
  delete static_cast<HierarchyFrame*>(frame);
  return gpu::kOk;
}

gpu::Result MY_HIERARCHY::DestroyMeshContainer(mesh::MeshContainer* container) {
  auto* c = static_cast<HierarchyMeshContainer*>(container);
  if (!c) return gpu::kOk;
  if (c->skinInfo) c->skinInfo->Release();
  // A texture shared by two materials was acquired twice and is listed twice, so it is released
  // twice. Empty names are passed over.
  for (const std::string& n : c->textureNames) ReleaseModelTexture(n);
  if (c->mesh) c->mesh->Release();
  delete c;
  return gpu::kOk;
}

void MY_HIERARCHY::UpdateFrameMatrices(HierarchyFrame* frame, const m3d::Mat4* parent) {
  for (HierarchyFrame* f = frame; f; f = Sibling(f)) {
    // The parent is combined before its children, which read its result through the pointer. A
    // child moved by (0,1,0) under a parent at (5,0,0) ends at (5,1,0).
    f->combined = parent ? f->transformation * *parent : f->transformation;
    if (Child(f)) UpdateFrameMatrices(Child(f), &f->combined);
  }
}

void MY_HIERARCHY::UpdateFrameMatricesToArray(HierarchyFrame* frame, const m3d::Mat4* parent, m3d::Mat4* out,
                                              int32_t count) {
  for (HierarchyFrame* f = frame; f; f = Sibling(f)) {
    f->combined = parent ? f->transformation * *parent : f->transformation;
    // A number outside 0..count-1 is not stored, but the frame and its children are still posed.
    if (out && f->index >= 0 && f->index < count) out[f->index] = f->combined;
    if (Child(f)) UpdateFrameMatricesToArray(Child(f), &f->combined, out, count);
  }
}

void MY_HIERARCHY::DrawFrameFixed(gpu::Device* device, HierarchyFrame* frame, bool draw) {
  Walk(frame, [&](HierarchyFrame* f) {
    for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
         c = static_cast<HierarchyMeshContainer*>(c->next))
      DrawContainerFixed(device, f, c, true, draw);
  });
}

void MY_HIERARCHY::DrawFrameFixedNoTexture(gpu::Device* device, HierarchyFrame* frame, bool draw) {
  Walk(frame, [&](HierarchyFrame* f) {
    for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
         c = static_cast<HierarchyMeshContainer*>(c->next))
      DrawContainerFixed(device, f, c, c->skinInfo == nullptr, draw);
  });
}

void MY_HIERARCHY::DrawFrameEffect(gpu::Device* device, HierarchyFrame* frame, fx::Effect* effect) {
  if (!effect) return;
  Walk(frame, [&](HierarchyFrame* f) {
    for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
         c = static_cast<HierarchyMeshContainer*>(c->next))
      DrawContainerEffect(f, c, effect, -1);
  });
}

void MY_HIERARCHY::DrawFramePass(gpu::Device* device, HierarchyFrame* frame, fx::Effect* effect, int32_t pass) {
  if (!effect) return;
  Walk(frame, [&](HierarchyFrame* f) {
    // A negative pass becomes the depth pass here, so it cannot switch on the choice by vertex
    // layout.
    for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
         c = static_cast<HierarchyMeshContainer*>(c->next))
      DrawContainerEffect(f, c, effect, pass < 0 ? 0 : pass);
  });
}

int32_t MY_HIERARCHY::NumberFrames(HierarchyFrame* root) {
  int32_t n = 0;
  // With children A and B under the root and C under A, the numbers are root 0, A 1, B 2, C 3.
  Walk(root, [&](HierarchyFrame* f) { f->index = n++; });
  return n;
}

int32_t MY_HIERARCHY::SetUpBoneMatrices(HierarchyFrame* root) {
  int32_t missing = 0;
  Walk(root, [&](HierarchyFrame* f) {
    for (auto* c = static_cast<HierarchyMeshContainer*>(f->meshContainer); c;
         c = static_cast<HierarchyMeshContainer*>(c->next)) {
      if (!c->skinInfo) continue;
      // Resetting first drops pointers from an earlier run, so a bone whose frame is not found
      // does not keep an old one.
      c->boneMatrices.assign(c->skinInfo->GetNumBones(), &kIdentity);
      for (uint32_t i = 0; i < c->skinInfo->GetNumBones(); ++i) {
        // The search starts at the root because a bone may lie anywhere in the tree. The stored
        // address stays good while that frame lives, so later poses need no new set-up.
        auto* bone = static_cast<HierarchyFrame*>(mesh::FrameFind(root, c->skinInfo->GetBoneName(i)));
        if (bone) c->boneMatrices[i] = &bone->combined;
        else ++missing;
      }
    }
  });
  return missing;
}
